#pragma once

#include <cstddef>
#include <vector>

// Tempo map arithmetic: between two tempo points the duration of one beat
// (seconds per beat, 60 / BPM) changes linearly with the beat, so the tempo
// ramps from one point's BPM to the next; after the last point it stays.
namespace tempo
{
constexpr double defaultBpm = 120.0;

struct Point
{
    double beat = 0.0;
    double time = 0.0; // seconds at which the play head reaches the point
    double bpm = defaultBpm;
};

// Points in ascending beat order; their times ascend with them.
using Points = std::vector<Point>;

// Seconds taken by the beats from b0 to b1 when the tempo at b0 is bpm0 and at b1 bpm1
// (the trapezoid of the linearly changing seconds per beat).
double rampSeconds (double b0, double bpm0, double b1, double bpm1);

// Beats covered in dt seconds from a point where one beat lasts s0 seconds and the
// beat length grows by 2a seconds per beat: the positive root d of a d^2 + s0 d = dt,
// in the form 2 dt / (s0 + sqrt (s0^2 + 4 a dt)) that stays exact when a is tiny.
double rampBeatsForSeconds (double s0, double a, double dt);

// Tempo at beat b of the ramp from (b0, bpm0) to (b1, bpm1), b1 > b0.
double rampTempoAt (double b0, double bpm0, double b1, double bpm1, double b);

// Recomputes the times of points[from..] from the point before `from` (or from
// beat 0 at time 0 with the first point's tempo when from is 0).
void rebuildTimes (Points& points, std::size_t from);

// Index of the last point with beat <= b, or -1 when every point lies after b.
long lastPointAtOrBefore (const Points& points, double beat);

// The conversions over a point list: beats and times at or below 0 give 0; a
// negative beat has the default tempo; before the first point the first point's
// tempo holds, after the last point the last point's; an empty list runs at the
// default tempo.
double beatToTime (const Points& points, double beat);
double timeToBeat (const Points& points, double seconds);
double tempoAt (const Points& points, double beat);

// Edits; each keeps the times up to date. A tempo or beat that is not a finite
// number, or a tempo that is not above 0, leaves the list as it was (false).
bool setPoint (Points& points, double beat, double bpm);
// Removes the points in [beatA, beatB) and puts (beatA, bpmA) and (beatB, bpmB);
// nothing when beatA > beatB.
bool setRamp (Points& points, double beatA, double bpmA, double beatB, double bpmB);
} // namespace tempo
