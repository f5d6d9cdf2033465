#!/usr/bin/env python3
"""Reads the fixed structures of a database file straight from its bytes and
checks them against the documented file layout: the information block and
its CRC-32, the security header with the master key's SHA-1, the global
header, the first free-page map and the two table-identifier maps with the
table headers they point to.

    udb_layout_check.py FILE [--key KEY] [--level N]
                        [--system-tables N] [--user-tables N]

Prints "OK" and exits 0 when everything fits, else names the first thing
that does not and exits 1.
"""
import argparse
import hashlib
import struct
import sys
import zlib

PAGE = 4096
DEFAULT_KEY = "5}r2kvwq81pz&T"
SYSTEM_MAP, USER_MAP, FIRST_MAP_PAGE = 1 * PAGE, 3 * PAGE, 5 * PAGE


class LayoutError(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise LayoutError(what)


def u32(data, offset):
    return struct.unpack_from("<I", data, offset)[0]


def utf16(data, offset, chars):
    raw = data[offset:offset + 2 * chars]
    text = raw.decode("utf-16-le")
    return text.split("\0", 1)[0]


def check_info_block(data, level):
    block = data[0:254]
    expect(struct.unpack_from("<H", block, 0)[0] == 1, "information block: value 1 at 0")
    stored = u32(block, 250)
    zeroed = block[:250] + b"\0\0\0\0"
    crc = zlib.crc32(bytes(range(256)) + zeroed) & 0xFFFFFFFF
    expect(crc == stored, "information block: CRC %08x, stored %08x" % (crc, stored))
    version = utf16(block, 204, 20)
    expect(version == "1.50.03", "information block: version %r" % version)
    expect(u32(block, 200) & 0xFF in (0, 1), "information block: sort order")
    expect(u32(block, 246) == level, "information block: protection level %d" % u32(block, 246))
    return utf16(block, 2, 30)


def check_security_header(data, key):
    header = bytearray(data[768:808])
    stored = u32(header, 36)
    header[36:40] = b"\0\0\0\0"
    expect(zlib.crc32(bytes(header)) & 0xFFFFFFFF == stored, "security header: CRC")
    digest = hashlib.sha1(key.encode("latin-1")).digest()
    words = struct.unpack(">5I", digest)  # H0 to H4
    expect(struct.unpack_from("<5I", header, 16) == words, "security header: master key digest")


def check_maps(data):
    header = data[1024:1152]
    first, count = u32(header, 20), u32(header, 24)
    expect(first == FIRST_MAP_PAGE, "global header: first map page %d" % first)
    expect(count >= 1, "global header: map page count")
    expect(u32(data, first) == 0, "first map page: index 0")
    entry = struct.unpack_from("<H", data, first + 20 + 2 * (first // PAGE))[0]
    expect(entry == 2, "first map page: records itself as a map page")
    for page in range(1, FIRST_MAP_PAGE // PAGE):
        value = struct.unpack_from("<H", data, first + 20 + 2 * page)[0]
        expect(value == 0, "first map page: table-identifier map page %d is recorded" % page)


def check_table_map(data, address, base, tables):
    ids = []
    for pair in range(1000):
        table_id, header = struct.unpack_from("<II", data, address + 8 * pair)
        if table_id == 0:
            break
        ids.append(table_id)
        expect(header % 256 == 0 and header + 256 <= len(data), "table %d: header address" % table_id)
        expect(u32(data, header) == table_id, "table %d: header names another table" % table_id)
        expect(u32(data, header + 8) == 256, "table %d: header size" % table_id)
        expect(u32(data, header + 4) >= 1, "table %d: header never written" % table_id)
    expect(ids == list(range(base, base + tables)),
           "map at %d: tables %s, expected %d from %d" % (address, ids, tables, base))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--key", default=DEFAULT_KEY)
    parser.add_argument("--level", type=int, default=0)
    parser.add_argument("--system-tables", type=int, default=4)
    parser.add_argument("--user-tables", type=int, default=0)
    args = parser.parse_args()
    with open(args.file, "rb") as f:
        data = f.read()
    try:
        expect(len(data) >= 6 * PAGE and len(data) % PAGE == 0, "file size %d" % len(data))
        check_info_block(data, args.level)
        check_security_header(data, args.key)
        check_maps(data)
        check_table_map(data, SYSTEM_MAP, 1024, args.system_tables)
        check_table_map(data, USER_MAP, 1, args.user_tables)
    except LayoutError as e:
        print("layout error: %s" % e)
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
