#!/usr/bin/python3
"""Writes the timer's alarm (noice.mp3) and its application icon (icon.png).

Run from any folder; the files land next to this script. Both are small and
committed, so the build needs neither Python nor lame (the MP3 encoder,
Debian package "lame", used only here).
"""
import math
import os
import struct
import subprocess
import tempfile
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_alarm(path):
    # Two short beeps (880 Hz, then 1320 Hz) and a pause: 0.6 s of 16-bit
    # mono at 16 kHz, with 5 ms ramps so the loop does not click.
    rate = 16000
    frames = bytearray()

    def tone(freq, seconds):
        n = int(rate * seconds)
        ramp = int(rate * 0.005)
        for i in range(n):
            gain = min(1.0, i / ramp, (n - 1 - i) / ramp)
            value = int(0.45 * 32767 * gain * math.sin(2 * math.pi * freq * i / rate))
            frames.extend(struct.pack('<h', value))

    def silence(seconds):
        frames.extend(b'\0\0' * int(rate * seconds))

    tone(880, 0.15)
    silence(0.05)
    tone(1320, 0.15)
    silence(0.25)
    with tempfile.TemporaryDirectory() as tmp:
        pcm = os.path.join(tmp, 'alarm.wav')
        with wave.open(pcm, 'wb') as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(bytes(frames))
        # -t: no LAME/Xing tag frame, which GStreamer's MP3 decoder takes
        # for an empty audio frame and complains about on every loop.
        subprocess.run(['lame', '--quiet', '-t', '-m', 'm', '-b', '64', pcm, path], check=True)


def write_icon(path, size=64):
    # A round clock face: lilac ring, white dial, two blue hands.
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = bytearray([0])  # filter type: none
        for x in range(size):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            if r > c:
                px = (0, 0, 0, 0)
            elif r > c - 6:
                px = (139, 126, 199, 255)
            else:
                px = (255, 255, 255, 255)
                on_minute = abs(dx) <= 2 and -c + 10 <= dy <= 0
                on_hour = abs(dy) <= 2 and 0 <= dx <= c - 18
                if on_minute or on_hour:
                    px = (0, 85, 255, 255)
            row.extend(px)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(b''.join(rows), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


if __name__ == '__main__':
    write_alarm(os.path.join(HERE, 'noice.mp3'))
    write_icon(os.path.join(HERE, 'icon.png'))
