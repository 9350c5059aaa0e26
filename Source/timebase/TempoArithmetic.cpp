/*
 * Converts between beats and seconds over a list of tempo points and edits that list. The searches
 * are binary, so the points must stay sorted by beat, with no two at the same beat. Each point
 * caches its time; setPoint and setRamp change the list first and then call rebuildTimes from the
 * first changed index. beatToTime adds a partial ramp to the cached time of the point before, and
 * timeToBeat solves the same ramp backwards.
 */
#include "timebase/TempoArithmetic.h"

#include <algorithm>
#include <cmath>

namespace tempo
{
namespace
{
bool isValidTempo (double bpm) { return std::isfinite (bpm) && bpm > 0.0; }

Points::iterator findBeat (Points& points, double beat)
{
    return std::lower_bound (points.begin(), points.end(), beat,
                             [] (const Point& p, double b) { return p.beat < b; });
}

// Puts a point at its beat, replacing one there; returns its index.
size_t putPoint (Points& points, double beat, double bpm)
{
    // Only an exactly equal beat is replaced. A new point gets time 0 as a placeholder, so the
    // caller must run rebuildTimes from the returned index.
    auto it = findBeat (points, beat);
    if (it != points.end() && it->beat == beat)
        it->bpm = bpm;
    else
        it = points.insert (it, Point { beat, 0.0, bpm });
    return (size_t) (it - points.begin());
}
} // namespace

double rampSeconds (double b0, double bpm0, double b1, double bpm1)
{
    const double beats = b1 - b0;
    if (bpm0 == bpm1)
        return beats / bpm0 * 60.0;
    // From 120 to 60 BPM over 4 beats: 4 * 0.5 s plus 4 * 0.25 s gives 3 s.
    return beats * (60.0 / bpm0) + beats * ((60.0 / bpm1 - 60.0 / bpm0) * 0.5);
}

double rampBeatsForSeconds (double s0, double a, double dt)
{
    // The textbook root (sqrt (s0^2 + 4 a dt) - s0) / 2a loses every digit when
    // the two tempos are nearly equal; this form has no subtraction of near equals.
    const double discriminant = std::max (0.0, s0 * s0 + 4.0 * a * dt);
    // For that ramp s0 = 0.5 and a = 0.0625, so dt = 3 gives 6 / (0.5 + 1) = 4 beats. a is
    // negative when the tempo rises, hence the clamp before the square root.
    return 2.0 * dt / (s0 + std::sqrt (discriminant));
}

double rampTempoAt (double b0, double bpm0, double b1, double bpm1, double b)
{
    const double s0 = 60.0 / bpm0;
    // The beat length is interpolated, not the BPM: halfway from 120 to 60 BPM a beat lasts 0.75
    // s, which is 80 BPM and not 90.
    return 60.0 / (s0 + (b - b0) * (60.0 / bpm1 - s0) / (b1 - b0));
}

void rebuildTimes (Points& points, size_t from)
{
    if (from >= points.size())
        return;
    double t = 0.0, b0 = 0.0, bpm0 = points.front().bpm;
    size_t i = 0;
    if (from > 0)
    {
        i = from - 1;
        t = points[i].time;
        b0 = points[i].beat;
        bpm0 = points[i].bpm;
    }
    // When from is above 0 the loop starts at the point before it, which adds zero beats and so
    // keeps its time.
    for (; i < points.size(); ++i)
    {
        auto& p = points[i];
        t += rampSeconds (b0, bpm0, p.beat, p.bpm);
        p.time = t;
        b0 = p.beat;
        bpm0 = p.bpm;
    }
}

long lastPointAtOrBefore (const Points& points, double beat)
{
    const auto it = std::upper_bound (points.begin(), points.end(), beat,
                                      [] (double b, const Point& p) { return b < p.beat; });
    return (long) (it - points.begin()) - 1;
}

namespace
{
// Tempo at a beat at or after point i (the last point at or before it).
double tempoFrom (const Points& points, size_t i, double beat)
{
    const auto& p0 = points[i];
    if (i + 1 >= points.size())
        return p0.bpm;
    const auto& p1 = points[i + 1];
    return rampTempoAt (p0.beat, p0.bpm, p1.beat, p1.bpm, beat);
}
} // namespace

double tempoAt (const Points& points, double beat)
{
    if (beat < 0.0 || points.empty())
        return defaultBpm;
    const long i = lastPointAtOrBefore (points, beat);
    return i < 0 ? points.front().bpm : tempoFrom (points, (size_t) i, beat);
}

double beatToTime (const Points& points, double beat)
{
    // Written as a negation so that NaN also gives 0.
    if (! (beat > 0.0))
        return 0.0;
    if (points.empty())
        return beat / defaultBpm * 60.0;
    const long i = lastPointAtOrBefore (points, beat);
    if (i < 0)
        return beat / points.front().bpm * 60.0;
    const auto& p0 = points[(size_t) i];
    // The tempo reached at the beat serves as the end of a shorter ramp. This is exact because the
    // beat length is linear: 2 beats into 120 to 60 BPM over 4 give 1.25 s.
    return p0.time + rampSeconds (p0.beat, p0.bpm, beat, tempoFrom (points, (size_t) i, beat));
}

double timeToBeat (const Points& points, double seconds)
{
    if (! (seconds > 0.0))
        return 0.0;
    if (points.empty())
        return seconds / 60.0 * defaultBpm;
    const auto it = std::upper_bound (points.begin(), points.end(), seconds,
                                      [] (double t, const Point& p) { return t < p.time; });
    if (it == points.begin())
        return seconds / 60.0 * points.front().bpm;
    const auto& p0 = *(it - 1);
    const double dt = seconds - p0.time;
    if (it != points.end() && it->bpm != p0.bpm)
    {
        const double s0 = 60.0 / p0.bpm;
        // Half the growth in beat length per beat, as rampBeatsForSeconds expects.
        const double a = (60.0 / it->bpm - s0) * 0.5 / (it->beat - p0.beat);
        return p0.beat + rampBeatsForSeconds (s0, a, dt);
    }
    return p0.beat + dt / 60.0 * p0.bpm;
}

bool setPoint (Points& points, double beat, double bpm)
{
    if (! std::isfinite (beat) || ! isValidTempo (bpm))
        return false;
    rebuildTimes (points, putPoint (points, beat, bpm));
    return true;
}

bool setRamp (Points& points, double beatA, double bpmA, double beatB, double bpmB)
{
    if (! std::isfinite (beatA) || ! std::isfinite (beatB) || ! isValidTempo (bpmA) || ! isValidTempo (bpmB)
        || beatA > beatB)
        return false;
    // A point at beatB survives the erase and is overwritten below. With points at 0, 4, 8 and 12,
    // a ramp from 4 to 10 leaves 0, 4, 10 and 12.
    points.erase (findBeat (points, beatA), findBeat (points, beatB));
    const size_t from = putPoint (points, beatA, bpmA);
    // This insertion lies at or after beatA, so from stays valid. When both beats are equal, bpmB
    // replaces bpmA.
    putPoint (points, beatB, bpmB);
    rebuildTimes (points, from);
    return true;
}
} // namespace tempo
