#!/usr/bin/env python3
"""Test songs for the analysis: MIDI songs of many styles, rendered through a
sampled General MIDI sound font, each with its truth.

    make_midi_songs.py OUTDIR [--set tuning|check|extra|all] [--names a,b,...] [--jobs N]

Writes OUTDIR/<name>.mid, OUTDIR/<name>.wav (44.1 kHz stereo, FluidSynth) and
OUTDIR/<name>.json (tempo, key index, beat and downbeat times in seconds), and
OUTDIR/songs.json listing every song with its set. Songs already rendered are
kept. The song list is fixed: the same names always give the same songs, and
the split into a tuning set and a check set never changes. An extra set of
further songs (new seeds, tuning only) is rendered only when asked for; "all"
is the tuning and the check set.

Key indexes as the application counts them: 0-11 major, 12-23 minor, roots
A, A#, ... G#.
"""

import argparse
import json
import math
import os
import random
import struct
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TICKS = 480  # per beat
SONG_COUNT = 96
EXTRA_COUNT = 48  # songs 96 on: more material to tune on, never part of the check

# General MIDI drum notes
KICK, RIM, SNARE, CLAP, SNARE2 = 36, 37, 38, 39, 40
CLOSED_HAT, PEDAL_HAT, OPEN_HAT = 42, 44, 46
CRASH, RIDE, TAMBOURINE, COWBELL = 49, 51, 54, 56
CONGA_HIGH_MUTE, CONGA_HIGH, CONGA_LOW, SHAKER, CLAVES = 62, 63, 64, 70, 75
LOW_TOM = 45

# style: tempo range, bass and harmony instruments (GM programs), drum pattern maker
STYLES = {
    "house":      (118, 130),
    "techno":     (124, 140),
    "dnb":        (160, 180),
    "halftime":   (165, 180),
    "breaks":     (90, 140),
    "hiphop":     (70, 100),
    "swung":      (70, 96),
    "ballad":     (70, 90),
    "ramp":       (112, 124),
    "garage":     (128, 138),
    "reggaeton":  (88, 100),
    "downtempo":  (80, 110),
}
STYLE_ORDER = list(STYLES)

# Progressions that leave no doubt about the key: the tonic chord leads and comes back,
# the dominant leads home (a minor key's dominant is major, as in harmonic minor).
MAJOR_PROGRESSIONS = [[0, 5, 0, 7], [0, 9, 5, 7], [0, 7, 0, 5], [0, 5, 7, 0], [0, 2, 7, 0]]
MINOR_PROGRESSIONS = [[0, 5, 0, 7], [0, 8, 5, 7], [0, 5, 7, 0], [0, 10, 0, 7], [0, 8, 0, 7]]
MAJOR_SCALE = [0, 2, 4, 5, 7, 9, 11]
MINOR_SCALE = [0, 2, 3, 5, 7, 8, 10]


def chord_quality(minor, degree):
    """Intervals of the diatonic triad on a degree of the key."""
    scale = MINOR_SCALE if minor else MAJOR_SCALE
    if minor and degree == 7:
        return [0, 4, 7]
    if degree not in scale:
        return [0, 4, 7]
    i = scale.index(degree)
    third = (scale[(i + 2) % 7] - degree) % 12
    fifth = (scale[(i + 4) % 7] - degree) % 12
    return [0, third, fifth]


def song_list():
    """Every song's recipe, in a fixed order; even songs tune, odd ones check, the extra ones tune."""
    songs = []
    for i in range(SONG_COUNT + EXTRA_COUNT):
        style = STYLE_ORDER[(i // 2) % len(STYLE_ORDER)]
        rng = random.Random(7919 * i + 17)
        lo, hi = STYLES[style]
        bpm = round(rng.uniform(lo, hi) * 2) / 2
        key = (5 * (i // 2) + (i % 2) * 11) % 24
        intro = rng.choice([0, 0, 4, 8, 16]) if style not in ("ballad",) else rng.choice([0, 2])
        breakdown = rng.random() < 0.5
        recipe = {
            "name": "%02d_%s_%s" % (i, style, str(bpm).replace(".", "p")),
            "set": "extra" if i >= SONG_COUNT else "tuning" if i % 2 == 0 else "check",
            "style": style,
            "bpm": bpm,
            "key": key,
            "intro_bars": intro,
            "breakdown": breakdown,
            "bars": rng.choice([40, 48, 56]) if bpm < 100 else rng.choice([56, 64, 72]),
            "seed": 1000 + i,
        }
        if style == "ramp":
            recipe["bpm_end"] = bpm + rng.choice([-4, 4, 6])
        if style in ("swung", "hiphop", "downtempo"):
            recipe["swing"] = rng.choice([0.0, 0.58, 0.62, 0.66]) if style != "swung" else rng.choice([0.6, 0.64, 0.67])
        songs.append(recipe)
    return songs


class Track:
    def __init__(self):
        self.events = []  # (tick, order, bytes)

    def note(self, tick, channel, pitch, velocity, length):
        tick = max(0, int(round(tick)))
        velocity = max(1, min(127, int(velocity)))
        self.events.append((tick, 1, bytes([0x90 | channel, pitch, velocity])))
        self.events.append((tick + max(1, int(length)), 0, bytes([0x80 | channel, pitch, 0])))

    def program(self, channel, program):
        self.events.append((0, -1, bytes([0xC0 | channel, program])))

    def control(self, channel, controller, value):
        self.events.append((0, -1, bytes([0xB0 | channel, controller, value])))

    def tempo(self, tick, micros):
        self.events.append((tick, -2, b"\xff\x51\x03" + struct.pack(">I", micros)[1:]))

    def encode(self):
        out = bytearray()
        last = 0
        for tick, _, data in sorted(self.events, key=lambda e: (e[0], e[1])):
            delta = tick - last
            last = tick
            buf = [delta & 0x7F]
            delta >>= 7
            while delta:
                buf.insert(0, 0x80 | (delta & 0x7F))
                delta >>= 7
            out += bytes(buf) + data
        out += b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(out)) + bytes(out)


def drum_bar(style, rng, bar, swing, busy):
    """Drum hits of one bar: (position in beats, note, velocity)."""
    hits = []

    def sw(pos):
        # Swing moves the second eighth of each beat later.
        frac = pos - math.floor(pos)
        if swing and abs(frac - 0.5) < 1e-6:
            return math.floor(pos) + swing
        if swing and abs(frac - 0.25) < 1e-6:
            return math.floor(pos) + swing / 2
        if swing and abs(frac - 0.75) < 1e-6:
            return math.floor(pos) + 0.5 + swing / 2
        return pos

    def ghosts(note, count, lo=18, hi=40):
        for _ in range(count):
            hits.append((sw(rng.choice([0.25, 0.75, 1.25, 1.75, 2.25, 2.75, 3.25, 3.75])), note, rng.randint(lo, hi)))

    if style in ("house", "techno", "ramp", "garage"):
        for b in range(4):
            hits.append((b, KICK, 118 + rng.randint(-6, 6)))
            hits.append((b + 0.5, OPEN_HAT if style != "garage" else CLOSED_HAT, rng.randint(85, 110)))
            for s in (0.25, 0.75):
                hits.append((b + s, CLOSED_HAT, rng.randint(45, 75)))
        hits.append((1, CLAP, 100))
        hits.append((3, CLAP, 100))
        if style == "garage":
            hits = [h for h in hits if not (h[1] == KICK and h[0] in (1, 3))]
            hits.append((2.75, KICK, 100))
            hits.append((1, SNARE, 100))
            hits.append((3, SNARE, 100))
        if busy:
            for b in range(4):
                hits.append((b + 0.5, SHAKER, rng.randint(70, 100)))
                hits.append((b + 0.75, CONGA_HIGH, rng.randint(60, 95)))
            hits.append((1.5, TAMBOURINE, 90))
            hits.append((3.5, TAMBOURINE, 90))
        if style == "techno" and busy:
            for b in range(4):
                hits.append((b + 0.5, RIM, rng.randint(60, 90)))
    elif style == "dnb":
        pattern = rng.choice([[(0, KICK), (2.5, KICK)], [(0, KICK), (2.5, KICK), (3.75, KICK)], [(0, KICK), (1.75, KICK), (2.5, KICK)]])
        for pos, n in pattern:
            hits.append((pos, n, 120))
        hits.append((1, SNARE, 120))
        hits.append((3, SNARE, 120))
        for s in range(8):
            hits.append((s * 0.5, CLOSED_HAT, 95 if s % 2 else 70))
        if busy:
            for s in range(16):
                hits.append((s * 0.25, SHAKER, rng.randint(50, 85)))
            hits.append((1.5, OPEN_HAT, 90))
            hits.append((3.5, OPEN_HAT, 90))
        ghosts(SNARE, 3)
    elif style == "halftime":
        hits.append((0, KICK, 120))
        hits.append((rng.choice([1.5, 1.75, 2.5]), KICK, 105))
        hits.append((2, SNARE, 122))
        for s in range(8):
            hits.append((s * 0.5, CLOSED_HAT, 95 if s % 2 == 0 else 65))
        if busy:
            for s in range(16):
                hits.append((s * 0.25, SHAKER, rng.randint(40, 70)))
        ghosts(SNARE, 2)
    elif style == "breaks":
        pattern = [(0, KICK, 120), (0.5, KICK, 105), (1, SNARE, 118), (1.75, SNARE, 70), (2.25, KICK, 110),
                   (2.5, KICK, 100), (3, SNARE, 118), (3.75, SNARE, 80)]
        if bar % 2:
            pattern[-1] = (3.5, SNARE, 95)
        hits += pattern
        for s in range(8):
            hits.append((s * 0.5, RIDE if busy else CLOSED_HAT, rng.randint(65, 100)))
        ghosts(SNARE, 3)
    elif style in ("hiphop", "swung", "downtempo"):
        kicks = rng.choice([[0, 1.75, 2.5], [0, 0.75, 2.25], [0, 2, 2.75], [0, 1.5, 2.5, 3.25]])
        for k in kicks:
            hits.append((sw(k), KICK, 118 if k == 0 else 104))
        hits.append((1, SNARE, 118))
        hits.append((3, SNARE, 118))
        for s in range(8):
            hits.append((sw(s * 0.5), CLOSED_HAT, 90 if s % 2 == 0 else 60))
        if busy:
            hits.append((sw(3.5), OPEN_HAT, 85))
            for s in range(4):
                hits.append((sw(s + 0.75), SHAKER, rng.randint(40, 70)))
        ghosts(SNARE, 2)
    elif style == "ballad":
        hits.append((0, KICK, 80))
        hits.append((2, KICK, 70))
        hits.append((1, RIM if bar % 4 else SNARE, 72))
        hits.append((3, RIM, 72))
        for s in range(8):
            hits.append((s * 0.5, RIDE, 55 if s % 2 == 0 else 40))
    elif style == "reggaeton":
        for b in range(4):
            hits.append((b, KICK, 115))
            hits.append((b + 0.75, SNARE, 100))
        hits.append((1.5, SNARE, 100))
        hits.append((3.5, SNARE, 100))
        for s in range(8):
            hits.append((s * 0.5, CLOSED_HAT, 70))
    return hits


def build_song(recipe):
    """The MIDI file's bytes and the truth."""
    rng = random.Random(recipe["seed"])
    style = recipe["style"]
    key = recipe["key"]
    minor = key >= 12
    tonic = (9 + key % 12) % 12  # pitch class of the root
    swing = recipe.get("swing", 0.0)
    bars = recipe["bars"]
    intro = recipe["intro_bars"]
    total_beats = bars * 4
    busy = rng.random() < 0.6
    start_bpm = recipe["bpm"]
    end_bpm = recipe.get("bpm_end", start_bpm)

    conductor = Track()
    music = Track()

    # Tempo: one value per beat on a ramp (integer microseconds, as MIDI holds it).
    beat_micros = []
    for b in range(total_beats + 8):
        f = min(1.0, b / max(1, total_beats - 1))
        bpm = start_bpm + (end_bpm - start_bpm) * f
        beat_micros.append(int(round(60e6 / bpm)))
    if start_bpm == end_bpm:
        conductor.tempo(0, beat_micros[0])
    else:
        for b, m in enumerate(beat_micros):
            if b == 0 or m != beat_micros[b - 1]:
                conductor.tempo(b * TICKS, m)
    beats = [0.0]
    for b in range(total_beats + 4):
        beats.append(beats[-1] + beat_micros[b] / 1e6)

    # Some files start with an empty beat.
    lead_beats = rng.choice([0, 0, 1])
    offset_ticks = lead_beats * TICKS
    true_beats = beats[lead_beats:lead_beats + total_beats]

    harmony_programs = {"house": [4, 89, 81], "techno": [81, 90, 87], "dnb": [89, 48, 4], "halftime": [89, 95, 48],
                        "breaks": [4, 0, 89], "hiphop": [4, 0, 48], "swung": [0, 4, 11], "ballad": [0, 48, 89],
                        "ramp": [4, 89, 81], "garage": [4, 89, 0], "reggaeton": [0, 81, 4], "downtempo": [4, 89, 11]}
    bass_programs = [33, 38, 39, 34, 87]
    music.program(0, rng.choice(harmony_programs[style]))
    music.program(1, rng.choice(bass_programs))
    music.program(2, rng.choice([0, 80, 73, 11, 56]))
    music.program(3, 48)
    music.control(0, 7, 88)
    music.control(1, 7, 110)
    music.control(2, 7, 78)
    music.control(3, 7, 60)
    music.control(9, 7, 120 if style != "ballad" else 95)

    progression = rng.choice(MINOR_PROGRESSIONS if minor else MAJOR_PROGRESSIONS)
    bars_per_chord = rng.choice([1, 2]) if style not in ("ballad",) else 1
    breakdown_start = bars // 2 + rng.choice([-4, 0]) if recipe["breakdown"] else -1
    breakdown_bars = 8

    for bar in range(bars):
        t0 = offset_ticks + bar * 4 * TICKS
        degree = progression[(bar // bars_per_chord) % len(progression)]
        root = (tonic + degree) % 12
        triad = chord_quality(minor, degree)
        in_intro = bar < intro
        in_break = breakdown_start <= bar < breakdown_start + breakdown_bars
        drums = not in_intro and not in_break

        # Harmony: sustained chords, piano-like instruments restruck.
        base = 60 + ((root - 60) % 12)
        if base > 66:
            base -= 12
        chord = [base + iv for iv in triad]
        if style in ("ballad", "swung", "hiphop", "downtempo") and not in_intro:
            for b in range(4):
                for p in chord:
                    music.note(t0 + b * TICKS, 0, p, 58 + (8 if b == 0 else 0), TICKS * 0.9)
        else:
            for p in chord:
                music.note(t0, 0, p, 62, 4 * TICKS - 10)
        # Strings hold the tonic under every chord but the dominant.
        music.note(t0, 3, 48 + (tonic - 48) % 12 if degree != 7 else chord[0] - 12, 50, 4 * TICKS - 10)

        # Bass: the root, on a pattern of the style.
        bass_root = 36 + (root - 36) % 12
        if not in_intro:
            if style in ("house", "techno", "ramp", "garage"):
                positions = [0.5, 1.5, 2.5, 3.5] if rng.random() < 0.7 else [0, 0.75, 1.5, 2.5, 3.5]
            elif style in ("dnb", "halftime"):
                positions = [0, 2.5] if rng.random() < 0.5 else [0, 1.5, 2.75]
            elif style == "ballad":
                positions = [0, 2]
            else:
                positions = [0, 1.5, 2.5]
            for pos in positions:
                music.note(t0 + pos * TICKS, 1, bass_root, 100 if pos == 0 else 88, TICKS * 0.45)

        # A melody of chord tones and the tonic.
        if not in_intro and bar % 4 in (1, 2, 3) and style != "techno":
            for b in range(4):
                if rng.random() < 0.55:
                    tone = rng.choice([root, (root + triad[1]) % 12, (root + triad[2]) % 12, tonic])
                    pitch = 72 + ((tone - 72) % 12)
                    music.note(t0 + b * TICKS + rng.choice([0, 0, 0.5]) * TICKS, 2, pitch, rng.randint(60, 85), TICKS * 0.8)

        if drums:
            if bar == intro or (breakdown_start >= 0 and bar == breakdown_start + breakdown_bars):
                music.note(t0, 9, CRASH, 100, TICKS)
            for pos, note, vel in drum_bar(style, rng, bar, swing, busy):
                # A drummer's timing: a few milliseconds either way.
                jitter = rng.gauss(0, 0.006) if style in ("hiphop", "swung", "ballad", "breaks") else 0.0
                music.note(t0 + (pos + jitter) * TICKS, 9, note, vel, TICKS * 0.2)
        elif in_break and bar >= breakdown_start + breakdown_bars - 2 and style not in ("ballad",):
            # A snare roll into the drop.
            for s in range(0, 16, 2 if bar < breakdown_start + breakdown_bars - 1 else 1):
                music.note(t0 + s * TICKS / 4, 9, SNARE, 50 + 4 * s, TICKS * 0.2)

    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, TICKS)
    midi = header + conductor.encode() + music.encode()

    downbeats = [true_beats[i] for i in range(0, len(true_beats), 4)]
    truth = {
        "name": recipe["name"],
        "set": recipe["set"],
        "style": style,
        "bpm": 60e6 / beat_micros[0] if start_bpm == end_bpm else (start_bpm + end_bpm) / 2,
        "bpm_start": start_bpm,
        "bpm_end": end_bpm,
        "ramp": start_bpm != end_bpm,
        "key": key,
        "swing": swing,
        "intro_bars": intro,
        "first_drum_bar": true_beats[intro * 4] if intro * 4 < len(true_beats) else 0.0,
        "beats": [round(b, 6) for b in true_beats],
        "downbeats": [round(b, 6) for b in downbeats],
    }
    return midi, truth


def render(out_dir, recipe):
    base = os.path.join(out_dir, recipe["name"])
    wav = base + ".wav"
    if os.path.exists(wav) and os.path.exists(base + ".json"):
        return
    midi, truth = build_song(recipe)
    # Several test processes may render the same song at once: each writes its own temporaries.
    part = ".part%d" % os.getpid()
    with open(base + part + ".mid", "wb") as f:
        f.write(midi)
    os.replace(base + part + ".mid", base + ".mid")
    subprocess.run(["fluidsynth", "-n", "-i", "-q", "-r", "44100", "-g", "0.4", "-O", "s16", "-T", "wav",
                    "-F", base + part + ".wav", SOUND_FONT, base + ".mid"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.replace(base + part + ".wav", wav)
    with open(base + part + ".json", "w") as f:
        json.dump(truth, f)
    os.replace(base + part + ".json", base + ".json")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--set", choices=["tuning", "check", "extra", "all"], default="all")
    parser.add_argument("--names", default="", help="comma-separated song names (or name prefixes)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--list", action="store_true", help="print the song names and stop")
    args = parser.parse_args()

    songs = song_list()
    if args.list:
        for s in songs:
            print(s["name"], s["set"])
        return 0
    chosen = [s for s in songs if args.set == s["set"] or (args.set == "all" and s["set"] != "extra")]
    if args.names:
        wanted = [n for n in args.names.split(",") if n]
        chosen = [s for s in songs if any(s["name"] == w or s["name"].startswith(w + "_") for w in wanted)]
    os.makedirs(args.out, exist_ok=True)
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        list(pool.map(lambda r: render(args.out, r), chosen))
    manifest = os.path.join(args.out, "songs.json")
    with open(manifest + ".part%d" % os.getpid(), "w") as f:
        json.dump([{"name": s["name"], "set": s["set"], "style": s["style"]} for s in songs], f, indent=1)
    os.replace(manifest + ".part%d" % os.getpid(), manifest)
    return 0


if __name__ == "__main__":
    sys.exit(main())
