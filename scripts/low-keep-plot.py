#!/usr/bin/env python3
"""Renders a 50 Hz + 2 kHz test tone through Wobblor2 with "Low Keep" off and at 150 Hz and
draws each band's left and right level over the pan cycle into a PNG (two panels, off above,
on below; 50 Hz left/right in dark/light blue, thin, over 2 kHz left/right in dark/light
orange, wide; the vertical axis is the gain 0 ... 1.5, a grey line at 1).

Usage: scripts/low-keep-plot.py BUILD_DIR OUT.png   (plain Python 3, no extra modules)
"""
import math, os, struct, subprocess, sys, tempfile, wave, zlib

RATE, SECONDS, AMP = 48000, 4, 0.3
WINDOW = 960  # 20 ms: whole cycles of both tones


def write_tone(path):
    frames = bytearray()
    for i in range(RATE * SECONDS):
        v = AMP * math.sin(2 * math.pi * 50 * i / RATE) + AMP * math.sin(2 * math.pi * 2000 * i / RATE)
        s = int(round(v * 32767))
        frames += struct.pack('<hh', s, s)
    with wave.open(path, 'wb') as w:
        w.setnchannels(2), w.setsampwidth(2), w.setframerate(RATE)
        w.writeframes(bytes(frames))


def read_float_wav(path):
    data = open(path, 'rb').read()
    pos, fmt, samples = 12, None, None
    while pos < len(data):
        cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            fmt = struct.unpack('<HHIIHH', body[:16])
        elif cid == b'data':
            samples = struct.unpack('<%df' % (len(body) // 4), body)
        pos += 8 + size + (size & 1)
    assert fmt and fmt[1] == 2 and fmt[5] == 32, fmt
    return samples[0::2], samples[1::2]


def levels(channel, hz):
    c = [math.cos(2 * math.pi * hz * i / RATE) for i in range(WINDOW)]
    s = [math.sin(2 * math.pi * hz * i / RATE) for i in range(WINDOW)]
    out = []
    for at in range(0, len(channel) - WINDOW + 1, WINDOW):
        re = sum(channel[at + i] * c[i] for i in range(WINDOW))
        im = sum(channel[at + i] * s[i] for i in range(WINDOW))
        out.append(2 * math.hypot(re, im) / WINDOW / AMP)
    return out


def render(build, tone, out, low_keep):
    subprocess.run([os.path.join(build, 'wobblor-render'), tone, '--format', 'vst3', '--program', '0',
                    '--param', 'Speed Type=Hertz Retrig.', '--param', 'Speed=0.258', '--param', 'Smooth=0',
                    '--param', 'Low Keep=' + low_keep, '--float', '-q', '-o', out], check=True, stdout=subprocess.DEVNULL)
    left, right = read_float_wav(out)
    return [levels(left, 50), levels(right, 50), levels(left, 2000), levels(right, 2000)]


def png(path, width, height, pixels):
    raw = b''.join(b'\0' + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))
    chunk = lambda tag, body: struct.pack('>I', len(body)) + tag + body + struct.pack('>I', zlib.crc32(tag + body))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    build, target = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        tone = os.path.join(tmp, 'tone.wav')
        write_tone(tone)
        panels = [render(build, tone, os.path.join(tmp, 'off.wav'), 'Off'),
                  render(build, tone, os.path.join(tmp, 'on.wav'), '150Hz')]

    width, panel_h, gap = 800, 240, 16
    height = 2 * panel_h + gap
    px = bytearray([30, 31, 34] * width * height)
    colours = [(60, 110, 220), (140, 190, 255), (236, 120, 17), (255, 200, 140)]

    def dot(x, y, rgb):
        if 0 <= x < width and 0 <= y < height:
            px[(y * width + x) * 3:(y * width + x) * 3 + 3] = bytes(rgb)

    for p, series in enumerate(panels):
        top = p * (panel_h + gap)
        to_y = lambda g: top + panel_h - 1 - int(round(g / 1.5 * (panel_h - 1)))
        for x in range(width):
            dot(x, to_y(1.0), (90, 90, 96))
            dot(x, top, (70, 70, 76)), dot(x, top + panel_h - 1, (70, 70, 76))
        # The highs wide underneath, the lows thin on top: where both move alike both show.
        for values, rgb, thickness in reversed(list(zip(series, colours, (2, 2, 5, 5)))):
            n = len(values)
            points = [(int(i * (width - 1) / (n - 1)), to_y(v)) for i, v in enumerate(values)]
            for (x0, y0), (x1, y1) in zip(points, points[1:]):
                steps = max(abs(x1 - x0), abs(y1 - y0), 1)
                for k in range(steps + 1):
                    x, y = x0 + (x1 - x0) * k // steps, y0 + (y1 - y0) * k // steps
                    for d in range(thickness):
                        dot(x, y + d - thickness // 2, rgb)
    png(target, width, height, px)

    for name, series in zip(('off', '150 Hz'), panels):
        lows = [20 * math.log10(l / r) for l, r in zip(series[0][25:], series[1][25:])]
        print('Low Keep %-6s: 50 Hz balance %+.2f ... %+.2f dB; 2 kHz left gain %.3f ... %.3f'
              % (name, min(lows), max(lows), min(series[2][25:]), max(series[2][25:])))


if __name__ == '__main__':
    main()
