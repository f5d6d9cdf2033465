#!/usr/bin/env python3
"""Works out the pass-phrase digest on its own, straight from the written
description of the algorithm, and prints the table of expected keys that the
cipher tests freeze, plus one whole message envelope (key digest, AES-128-ECB
with the final count block, Base64) enciphered by the `openssl` command.

Run from the cipher/ folder:  python3 tools/passphrase_keys.py
"""
import base64
import subprocess

from pi_bytes import pi_fraction_bytes

MASK = 0xFFFFFFFF


def mix4(a, b, c, d):
    d = (d + a) & MASK; a = (a + d) & MASK; d ^= d >> 7
    c = (c + d) & MASK; d = (d + c) & MASK; c ^= (c << 13) & MASK
    b = (b + c) & MASK; c = (c + b) & MASK; b ^= b >> 17
    a = (a + b) & MASK; b = (b + a) & MASK; a ^= (a << 9) & MASK
    d = (d + a) & MASK; a = (a + d) & MASK; d ^= d >> 3
    c = (c + d) & MASK; d = (d + c) & MASK; c ^= (c << 7) & MASK
    b = (b + c) & MASK; c = (c + b) & MASK; b ^= a >> 15
    a = (a + b) & MASK; b = (b + a) & MASK; a ^= (a << 11) & MASK
    return a, b, c, d


def mix8(a, b, c, d, e, f, g, h):
    a ^= (b << 11) & MASK; d = (d + a) & MASK; b = (b + c) & MASK
    b ^= c >> 2; e = (e + b) & MASK; c = (c + d) & MASK
    c ^= (d << 8) & MASK; f = (f + c) & MASK; d = (d + e) & MASK
    d ^= e >> 16; g = (g + d) & MASK; e = (e + f) & MASK
    e ^= (f << 10) & MASK; h = (h + e) & MASK; f = (f + g) & MASK
    f ^= g >> 4; a = (a + f) & MASK; g = (g + h) & MASK
    g ^= (h << 8) & MASK; b = (b + g) & MASK; h = (h + a) & MASK
    h ^= a >> 9; c = (c + h) & MASK; a = (a + b) & MASK
    return a, b, c, d, e, f, g, h


def words(data):
    return [int.from_bytes(data[i:i + 4], "little") for i in range(0, len(data), 4)]


def to_bytes(ws):
    return b"".join(w.to_bytes(4, "little") for w in ws)


class Digest:
    def __init__(self):
        self.buffer = bytearray(pi_fraction_bytes(256))
        self.buffer_pos = 0
        self.block_pos = 0
        self.state = [0x55555555] * 4

    def mix_state(self):
        a, b, c, d = self.state
        for _ in range(4):
            a, b, c, d = mix4(a, b, c, d)
        self.state = [d, c, b, a]

    def update(self, data):
        for x in data:
            self.buffer[self.buffer_pos] ^= x
            self.buffer_pos = (self.buffer_pos + 1) % 256
            first8 = bytearray(to_bytes(self.state[:2]))
            first8[self.block_pos] ^= x
            self.state[:2] = words(first8)
            self.block_pos += 1
            if self.block_pos == 8:
                self.mix_state()
                self.block_pos = 0

    def final(self, size):
        self.update(b"\x01" + b"\x00" * (7 - self.block_pos))
        rounds = 8
        k0, k1, k2, k3 = self.state
        subkeys = []
        for const in (0x55555555, 0xAAAAAAAA, 0x33333333, 0xCCCCCCCC):
            v = (k0, const, k1, const, k2, const, k3, const)
            for _ in range(8):
                v = mix8(*v)
            subkeys.extend(v)
        for block in range(16):
            x0, x1, x2, x3 = words(self.buffer[16 * block:16 * block + 16])
            for r in range(rounds):
                p, q = subkeys[2 * r], subkeys[2 * r + 1]
                a, b, c, d = mix4(q, x1, p, x0)
                a, b, c, d = mix4(c, d, a, b)
                t0 = c ^ d ^ x2
                t1 = a ^ b ^ x3
                x0, x1, x2, x3 = t0, t1, x0, x1
            self.buffer[16 * block:16 * block + 16] = to_bytes([x2, x3, x0, x1])
        return bytes(self.buffer[:min(size, 256)])


def key_from_pass_phrase(phrase, size):
    d = Digest()
    d.update(phrase)
    return d.final(size)


PHRASES = [
    b"",
    b"a",
    b"A",
    b"1234567",
    b"12345678",
    b"123456789",
    b"password",
    b"Password",
    b"heslo do chatu",
    "Šifrovat zprávy – žluťoučký kůň".encode("cp1250"),
    b"x" * 300,
]


def c_literal(data):
    """A C++ string literal of the bytes; a run of 300 "x" is written as
    std::string(300, 'x') so the table stays readable."""
    if data == b"x" * 300:
        return "std::string(300, 'x')"
    out, after_escape = "", False
    for b in data:
        ch = chr(b)
        if 0x20 <= b < 0x7F and ch not in '"\\':
            if after_escape and ch in "0123456789abcdefABCDEF":
                out += '" "'
            out += ch
            after_escape = False
        else:
            out += "\\x%02X" % b
            after_escape = True
    return '"%s"' % out


def envelope(phrase, text):
    """The enciphered message body: AES-128-ECB of the text with the final
    count block, under the first 16 digest bytes, in Base64."""
    key = key_from_pass_phrase(phrase, 16)
    tail = len(text) % 16
    padded = text + b"\x00" * (15 - tail) + bytes([tail])
    cipher = subprocess.run(
        ["openssl", "enc", "-aes-128-ecb", "-nopad", "-K", key.hex()],
        input=padded, capture_output=True, check=True).stdout
    return base64.b64encode(cipher).decode("ascii")


def main():
    for phrase in PHRASES:
        print('    {%s, "%s"},' % (c_literal(phrase), key_from_pass_phrase(phrase, 32).hex().upper()))
    text = b'<?xml version="1.0" encoding="windows-1250"?><book/>'
    print("envelope:", envelope(b"heslo do chatu", text))


if __name__ == "__main__":
    main()
