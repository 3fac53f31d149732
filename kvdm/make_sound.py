#!/usr/bin/python3
"""Writes res/ganga.wav: the short two-note chime played after each draw."""
import math
import os
import struct
import wave

RATE = 22050
NOTES = [(784.0, 0.16), (1046.5, 0.34)]  # G5 then C6, seconds


def samples():
    for freq, length in NOTES:
        count = int(RATE * length)
        for n in range(count):
            t = n / RATE
            envelope = min(1.0, n / 200.0) * math.exp(-4.0 * t / length)
            tone = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
            yield int(12000 * envelope * tone / 1.3)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res", "ganga.wav")
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main()
