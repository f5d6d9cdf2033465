#!/usr/bin/env python3
"""Writes McPiBytes.inc: the first 256 bytes of the binary fraction of pi,
the starting buffer of the pass-phrase digest.

Run from the cipher/ folder:  python3 tools/pi_bytes.py > McPiBytes.inc
"""
import sys


def arctan_inverse(x, scale):
    """arctan(1/x) * scale, in integers (x > 1)."""
    total = term = scale // x
    x2 = x * x
    n = 1
    while term:
        term //= x2
        n += 2
        total += -(term // n) if n % 4 == 3 else term // n
    return total


def pi_fraction_bytes(count):
    """The first `count` bytes of the fractional part of pi in binary."""
    guard = 64
    bits = 8 * count + guard
    scale = 1 << bits
    # Machin: pi = 16 atan(1/5) - 4 atan(1/239)
    pi_scaled = 16 * arctan_inverse(5, scale) - 4 * arctan_inverse(239, scale)
    fraction = (pi_scaled >> guard) & ((1 << (8 * count)) - 1)
    return fraction.to_bytes(count, "big")


def main():
    data = pi_fraction_bytes(256)
    out = sys.stdout
    out.write("// Made by tools/pi_bytes.py: the first 256 bytes of the binary fraction of pi.\n")
    for row in range(0, 256, 16):
        out.write("    " + " ".join("0x%02X," % b for b in data[row:row + 16]) + "\n")


if __name__ == "__main__":
    main()
