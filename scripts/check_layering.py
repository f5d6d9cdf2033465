#!/usr/bin/env python3
"""Checks the layering rule: only platform/ includes Qt, ICU or POSIX headers.

Tests, benchmarks and fuzz targets may use Qt (to drive widgets, check pixels
or run Qt's own classes as peers), so their folders are not checked. Prints
every offending include and exits with 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()

FORBIDDEN = re.compile(
    r'#\s*include\s*<('
    r'Q[A-Za-z]*|Qt[A-Za-z]*/[^>]*|unicode/[^>]*|'
    r'unistd\.h|fcntl\.h|pthread\.h|poll\.h|netdb\.h|dlfcn\.h|signal\.h|csignal|iconv\.h|'
    r'endian\.h|termios\.h|dirent\.h|spawn\.h|sys/[^>]*|netinet/[^>]*|arpa/[^>]*'
    r')>')
SKIPPED_PARTS = {"platform", "tests", "bench", "fuzz", "build"}

findings = []
for path in sorted(ROOT.rglob("*")):
    if path.suffix not in {".h", ".cpp"}:
        continue
    rel = path.relative_to(ROOT)
    if SKIPPED_PARTS & set(rel.parts) or rel.parts[0].startswith("build"):
        continue
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        if FORBIDDEN.search(line):
            findings.append(f"{rel}:{number}: {line.strip()}")

for finding in findings:
    print(finding)
sys.exit(1 if findings else 0)
