#!/usr/bin/env python3
"""Writes the seed inputs of the formatFixed fuzz target into
corpus/format_fixed/: a mode byte, eight value bytes, a width byte (w + 4) and
a decimals byte, as format_fixed.cpp reads them."""
import math
import os
import struct

def raw(x):
    return 0, struct.pack("<d", x)

def decimal(m, k):  # m / 10^k
    return 1 + 3 * k, struct.pack("<q", m)

def step(a, b, k):  # a/100 + ((b/100 - a/100) * k) / 20, a step of the densifier
    return 2 + 3 * k, struct.pack("<ii", a, b)

values = [
    raw(0.0), raw(-0.0), raw(-0.0004), raw(0.995), raw(0.125), raw(-0.005), raw(0.5), raw(2.5),
    raw(12.5), raw(12345678.9), raw(1e20), raw(1.2345678901234569e23), raw(2.0 ** 119),
    raw(math.nextafter(2.0 ** 119, math.inf)), raw(1e-35), raw(2e-35), raw(5e-324),
    raw(2.2250738585072014e-308), raw(1.7976931348623157e308), raw(math.inf), raw(-math.inf),
    raw(math.nan), decimal(123455, 4), decimal(99995, 4), decimal(-2, 1), step(10000, 10001, 1),
    step(1000, 999, 7), step(20000, 20010, 19),
]
fields = [(9, 3), (5, 2), (12, 3), (12, 2), (6, 2), (5, 3), (3, 0), (0, 20), (60, 17), (-4, 0)]

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "format_fixed")
os.makedirs(folder, exist_ok=True)
for i, (mode, payload) in enumerate(values):
    w, d = fields[i % len(fields)]
    with open(os.path.join(folder, "seed%02d" % i), "wb") as out:
        out.write(bytes([mode]) + payload.ljust(8, b"\0") + bytes([w + 4, d]))
