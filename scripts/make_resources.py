#!/usr/bin/env python3
"""Makes the shipped starting library and scratch samples under resources/.

Everything is synthesised here (drums, bass and chords at a known tempo and
key; short scratch gestures), so the application ships no outside recording.
Run again after changing it; the output is the same bytes every time.

  resources/preload/*.wav, preload.tlf    the starting library (store v17)
  resources/scratch/*.wav, scratchlist.data
"""

import math
import os
import random
import struct
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
RATE = 44100
# 1 Jan 2024 12:00 UTC: a fixed "date added" keeps the output reproducible.
DATE_ADDED_MS = 1704110400000
DATE_TEXT = "1 Jan 2024 12:00pm"

ROOTS = ["A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"]

# title, tempo (BPM), key index (0-11 major, 12-23 minor, roots from A), genre
SONGS = [
    ("Copper Lantern", 120.0, 3, "House"),
    ("Night Ferry", 126.0, 12, "Techno"),
    ("Glass Orchard", 132.0, 10, "Trance"),
]
ARTIST = "Quillmoor Demo"
# The song files carry the same texts as their records: the library reads the
# tags at every start and copies them over the stored texts.
ALBUM = "Quillmoor Torvo! Starter Songs"
COMMENT = "Made for the starting library"
BARS = 2


# ---------------------------------------------------------------- audio

def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def chord_notes(key_index):
    """The tonic triad of a key, around middle C."""
    root = (key_index % 12)  # semitones above A
    minor = key_index >= 12
    base = 57 + root  # A3 = 57
    if base > 62:
        base -= 12
    third = 3 if minor else 4
    return [base, base + third, base + 7]


def render_song(bpm, key_index, bars):
    beat = 60.0 / bpm
    n = int(round(bars * 4 * beat * RATE))
    out = [0.0] * n
    rng = random.Random(key_index * 1000 + int(bpm))
    notes = chord_notes(key_index)
    bass = notes[0] - 12
    for b in range(bars * 4):
        start = int(round(b * beat * RATE))
        # kick: a falling sine with a fast decay
        for i in range(min(int(0.18 * RATE), n - start)):
            t = i / RATE
            f = 50.0 + 100.0 * math.exp(-t * 30.0)
            out[start + i] += 0.9 * math.sin(2 * math.pi * f * t) * math.exp(-t * 18.0)
        # off-beat hat: short noise burst
        hat = start + int(round(beat * 0.5 * RATE))
        for i in range(min(int(0.04 * RATE), max(0, n - hat))):
            out[hat + i] += 0.18 * (rng.random() * 2 - 1) * math.exp(-i / RATE * 90.0)
        # bass on the off-beat
        for i in range(min(int(beat * 0.45 * RATE), max(0, n - hat))):
            t = i / RATE
            out[hat + i] += 0.35 * math.sin(2 * math.pi * midi_hz(bass) * t) * math.exp(-t * 6.0)
    # one chord per bar, soft attack
    for bar in range(bars):
        start = int(round(bar * 4 * beat * RATE))
        length = int(round(4 * beat * RATE))
        for i in range(min(length, n - start)):
            t = i / RATE
            env = min(1.0, t / 0.05) * math.exp(-t * 0.8)
            s = sum(math.sin(2 * math.pi * midi_hz(m) * t) for m in notes)
            out[start + i] += 0.12 * env * s
    peak = max(abs(x) for x in out)
    scale = 0.89 / peak
    return [int(round(x * scale * 32767)) for x in out]


def render_scratch(kind):
    """A short scratch gesture: a vocal-like tone pushed forward and back."""
    n = int(0.4 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        if kind == "baby":
            speed = math.sin(2 * math.pi * t / 0.4 * 2)
        elif kind == "chirp":
            speed = math.sin(2 * math.pi * t / 0.4 * 4) * (1.0 if (i // 2205) % 2 == 0 else 0.2)
        else:  # "wikka"
            speed = math.sin(2 * math.pi * t / 0.4 * 3) ** 3
        phase += 2 * math.pi * 220.0 * speed / RATE
        formant = math.sin(phase) + 0.5 * math.sin(2 * phase) + 0.25 * math.sin(3 * phase)
        env = min(1.0, t / 0.01, (0.4 - t) / 0.01)
        out.append(0.5 * formant * abs(speed) * env)
    peak = max(abs(x) for x in out) or 1.0
    return [int(round(x / peak * 0.8 * 32767)) for x in out]


def info_chunk(tags):
    body = b"INFO"
    for key, text in tags:
        data = text.encode("utf-8") + b"\0"
        if len(data) % 2:
            data += b"\0"
        body += key.encode("ascii") + struct.pack("<I", len(data)) + data
    return b"LIST" + struct.pack("<I", len(body)) + body


def id3_chunk(tags):
    """An ID3v2.3 tag in an "id3 " chunk: what TagLib reads from a WAV file
    (it passes over RIFF INFO texts)."""
    def utf16(text):
        return b"\x01\xff\xfe" + text.encode("utf-16-le")

    frames = b""
    for frame_id, text in tags:
        if frame_id == "COMM":
            data = b"\x01eng" + b"\xff\xfe\x00\x00" + b"\xff\xfe" + text.encode("utf-16-le")
        else:
            data = utf16(text)
        frames += frame_id.encode("ascii") + struct.pack(">I", len(data)) + b"\0\0" + data
    size = len(frames)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    body = b"ID3\x03\x00\x00" + syncsafe + frames
    if len(body) % 2:
        body += b"\0"
    return b"id3 " + struct.pack("<I", len(body)) + body


def write_wav(path, samples, tags=(), id3_tags=()):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))
    if tags:
        # RIFF INFO tags after the audio, as tag editors write them.
        with open(path, "rb") as f:
            data = f.read()
        data += info_chunk(tags)
        if id3_tags:
            data += id3_chunk(id3_tags)
        data = data[:4] + struct.pack("<I", len(data) - 8) + data[8:]
        with open(path, "wb") as f:
            f.write(data)


# ---------------------------------------------------------------- store

def compressed_int(v):
    mag = abs(v)
    body = b""
    while mag > 0:
        body += bytes([mag & 0xFF])
        mag >>= 8
    head = len(body) | (0x80 if v < 0 else 0)
    return bytes([head]) + body


def text(s):
    return s.encode("utf-8") + b"\0"


def to_samples(us):
    return int(us / 1000000.0 * RATE)  # truncated toward zero


def beat_grid(bars_us, beatoffset, beattime, length):
    """The beat positions, first-bar index and last-bar index the library builds."""
    beats = []
    lead = int(beatoffset / beattime) if beattime > 0 and beatoffset > 0 else 0
    for k in range(lead):
        beats.append(to_samples(k * beatoffset / lead))
    for b0, b1 in zip(bars_us, bars_us[1:]):
        for q in range(4):
            beats.append(to_samples(b0 + q * (b1 - b0) * 0.25))
    beats.append(to_samples(bars_us[-1]))
    last_bar = len(beats) - 1
    rest = length - bars_us[-1]
    tail = int(rest / beattime) if beattime > 0 and rest > 0 else 0
    for j in range(1, tail + 1):
        beats.append(to_samples(bars_us[-1] + j * rest / tail))
    tempos = []
    last = 120.0
    for a, b in zip(beats, beats[1:]):
        if b - a > 0:
            last = RATE / (b - a) * 60.0
        tempos.append(last)
    tempos.append(last)
    return beats, lead, last_bar, tempos


def song_record(title, genre, bpm, key_index, name, samples):
    beattime = 60000000.0 / bpm
    length = int(len(samples) / RATE * 1000000)
    bars_us = [int(round(i * 4 * beattime)) for i in range(BARS + 1)]
    beats, first, last_bar, tempos = beat_grid(bars_us, 0, beattime, length)
    key_name = ROOTS[key_index % 12] + (" Min" if key_index >= 12 else " Maj")
    peak = max(abs(s) for s in samples)
    r = compressed_int(6)
    r += struct.pack("<i", 0)  # analysed
    r += text(title) + text(ARTIST) + text(ALBUM)
    r += text(COMMENT) + text(genre)
    r += struct.pack("<qqd", length, 0, beattime)
    r += compressed_int(2)  # groove: normal
    r += text("preload") + text(name) + text(DATE_TEXT) + text(key_name)
    r += compressed_int(key_index) + compressed_int(peak)
    r += compressed_int(16) + compressed_int(RATE) + compressed_int(1)
    r += struct.pack("<ff", 1.0, 1.0)
    r += compressed_int(len(bars_us)) + struct.pack("<%di" % len(bars_us), *bars_us)
    r += compressed_int(len(beats)) + struct.pack("<%di" % len(beats), *beats)
    r += compressed_int(len(tempos)) + struct.pack("<%df" % len(tempos), *tempos)
    r += compressed_int(first) + compressed_int(last_bar)
    r += struct.pack("<q", DATE_ADDED_MS)
    return r


# ---------------------------------------------------------------- legacy scratch list

def legacy_text(s):
    b = s.encode("utf-8")
    return struct.pack("<I", len(b)) + b


def scratch_record(title, name, samples):
    """A song record of legacy file version 15."""
    length = int(len(samples) / RATE * 1000000)
    r = legacy_text(title) + legacy_text("Quillmoor Torvo!")
    r += struct.pack("<Q", length) + legacy_text("./scratch") + legacy_text(name)
    r += struct.pack("<H", max(abs(s) for s in samples))
    r += struct.pack("<QQ", 0, 500000)  # beat offset, beat time
    r += struct.pack("<Q", 0)  # bars: the reader makes its own
    r += struct.pack("<H", 0xFFFF) + legacy_text("")  # no key
    r += legacy_text("") + legacy_text("") + legacy_text("Scratch")
    r += struct.pack("<HH", 2, 0)  # groove, analysed
    r += legacy_text(DATE_TEXT)
    return r


SCRATCHES = [("Baby Scratch", "baby"), ("Chirp", "chirp"), ("Wikka", "wikka")]


def main():
    preload = os.path.join(ROOT, "preload")
    scratch = os.path.join(ROOT, "scratch")
    os.makedirs(preload, exist_ok=True)
    os.makedirs(scratch, exist_ok=True)

    store = compressed_int(17) + compressed_int(len(SONGS))
    for title, bpm, key, genre in SONGS:
        name = "%s - %s.wav" % (ARTIST, title)
        samples = render_song(bpm, key, BARS)
        write_wav(os.path.join(preload, name), samples,
                  [("INAM", title), ("IART", ARTIST), ("IGNR", genre)],
                  [("TIT2", title), ("TPE1", ARTIST), ("TALB", ALBUM), ("COMM", COMMENT), ("TCON", genre)])
        store += song_record(title, genre, bpm, key, name, samples)
    store += compressed_int(0)  # no saved mixes
    with open(os.path.join(preload, "preload.tlf"), "wb") as f:
        f.write(store)

    records = b""
    for title, kind in SCRATCHES:
        name = "scratch_%s.wav" % kind
        samples = render_scratch(kind)
        write_wav(os.path.join(scratch, name), samples)
        records += scratch_record(title, name, samples)
    with open(os.path.join(scratch, "scratchlist.data"), "wb") as f:
        f.write(struct.pack("<II", 15, len(SCRATCHES)) + records)


if __name__ == "__main__":
    main()
