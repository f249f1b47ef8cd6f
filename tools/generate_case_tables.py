#!/usr/bin/env python3
"""Generates the compressed case tables of kivo::CCharacterTables.

Reads the Unicode Character Database files UnicodeData.txt and DerivedAge.txt,
keeps the simple lower- and upper-case mappings of Unicode 4.0.0 (code points
and mapping targets assigned in 4.0 or earlier) for U+0000..U+2FA1D, and writes
a C++ source with the run-length-compressed arrays that
kivo::CCharacterTables::load expands when the library is loaded.

Stdlib only; run by the build (see src/CMakeLists.txt).
"""

import argparse
import os
import sys

LAST_CODE_POINT = 0x2FA1D
CODE_POINT_COUNT = LAST_CODE_POINT + 1
BLOCK_SIZE = 512
MAX_AGE = (4, 0)

# Run format: a header byte h, then the value (1 byte for the index arrays,
# 2 bytes most significant first for the deltas).
#   h < 0x80          run of 1; h is the first byte of the value itself
#   0xC0 <= h <= 0xFF run of (h & 0x3F) + 1
#   0x80 <= h <= 0xBF run of ((h & 0x3F) << 8 | next byte) + 65
SHORT_RUN_MAX = 64
LONG_RUN_MIN = 65
LONG_RUN_MAX = 0x3FFF + LONG_RUN_MIN


def read_ages(path):
    """Maps (first, last) ranges to their age as a (major, minor) tuple."""
    ranges = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            cps, age = (part.strip() for part in line.split(";"))
            first, _, last = cps.partition("..")
            major, minor = age.split(".")[:2]
            ranges.append((int(first, 16), int(last or first, 16), (int(major), int(minor))))
    return ranges


def old_enough(ranges):
    """The set of code points up to LAST_CODE_POINT assigned by MAX_AGE."""
    assigned = set()
    for first, last, age in ranges:
        if age <= MAX_AGE and first <= LAST_CODE_POINT:
            assigned.update(range(first, min(last, LAST_CODE_POINT) + 1))
    return assigned


def read_mappings(path, assigned):
    """Deltas of the simple lower- and upper-case maps, one per code point."""
    lower = [0] * CODE_POINT_COUNT
    upper = [0] * CODE_POINT_COUNT
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            if len(fields) < 15:
                continue
            cp = int(fields[0], 16)
            if cp > LAST_CODE_POINT or cp not in assigned:
                continue
            for field, table in ((fields[12], upper), (fields[13], lower)):
                if not field:
                    continue
                target = int(field, 16)
                # A mapping onto a later character did not exist in 4.0.
                if target not in assigned:
                    continue
                table[cp] = target - cp
    return lower, upper


def split_blocks(deltas):
    padded = deltas + [0] * (-len(deltas) % BLOCK_SIZE)
    return [tuple(padded[i:i + BLOCK_SIZE]) for i in range(0, len(padded), BLOCK_SIZE)]


def share_blocks(lower, upper):
    """Distinct delta blocks and, per map, the index of each block's deltas."""
    blocks = []
    position = {}
    indexes = []
    for deltas in (lower, upper):
        index = []
        for block in split_blocks(deltas):
            if block not in position:
                position[block] = len(blocks)
                blocks.append(block)
            index.append(position[block])
        indexes.append(index)
    return blocks, indexes[0], indexes[1]


def value_bytes(value, width):
    return [(value >> (8 * (width - 1 - i))) & 0xFF for i in range(width)]


def compress(values, width):
    out = bytearray()
    i = 0
    while i < len(values):
        j = i
        while j < len(values) and values[j] == values[i]:
            j += 1
        encoded = value_bytes(values[i], width)
        remaining = j - i
        while remaining > 0:
            if remaining >= LONG_RUN_MIN:
                run = min(remaining, LONG_RUN_MAX)
                extra = run - LONG_RUN_MIN
                out += bytes([0x80 | (extra >> 8), extra & 0xFF])
            elif remaining == 1 and encoded[0] < 0x80:
                run = 1
            else:
                run = min(remaining, SHORT_RUN_MAX)
                out.append(0xC0 | (run - 1))
            out += bytes(encoded)
            remaining -= run
        i = j
    return bytes(out)


def decompress(data, width, n):
    """The decoder of CCharacterTables::load, to check the encoder's output."""
    out = []
    pos = 0
    while pos < len(data):
        h = data[pos]
        if h < 0x80:
            run = 1
        elif h >= 0xC0:
            run = (h & 0x3F) + 1
            pos += 1
        else:
            run = ((h & 0x3F) << 8 | data[pos + 1]) + LONG_RUN_MIN
            pos += 2
        value = int.from_bytes(data[pos:pos + width], "big")
        pos += width
        out += [value] * run
    if len(out) != n:
        raise ValueError("compressed array decodes to %d entries, not %d" % (len(out), n))
    return out


def c_array(name, data):
    lines = ["extern const unsigned char %s[] = {" % name]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    lines.append("};")
    lines.append("extern const unsigned int %sSize = sizeof(%s);" % (name, name))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unicode-data", required=True, help="path of UnicodeData.txt")
    parser.add_argument("--derived-age", required=True, help="path of DerivedAge.txt")
    parser.add_argument("--output", required=True, help="C++ source to write")
    args = parser.parse_args()

    assigned = old_enough(read_ages(args.derived_age))
    lower, upper = read_mappings(args.unicode_data, assigned)

    for deltas in (lower, upper):
        worst = max(deltas, key=abs)
        if not -0x4000 <= worst <= 0x3FFF:
            sys.exit("case delta %d does not fit in 15 bits" % worst)

    blocks, lower_index, upper_index = share_blocks(lower, upper)
    if len(blocks) > 0xFF:
        sys.exit("%d delta blocks do not fit a one-byte index" % len(blocks))

    flat_deltas = [d & 0x7FFF for block in blocks for d in block]
    deltas_z = compress(flat_deltas, 2)
    lower_z = compress(lower_index, 1)
    upper_z = compress(upper_index, 1)
    assert decompress(deltas_z, 2, len(flat_deltas)) == flat_deltas
    assert decompress(lower_z, 1, len(lower_index)) == lower_index
    assert decompress(upper_z, 1, len(upper_index)) == upper_index

    source = "\n".join([
        "// Generated by tools/generate_case_tables.py from %s and %s. Do not edit."
        % (os.path.basename(args.unicode_data), os.path.basename(args.derived_age)),
        "// Simple case mappings of Unicode 4.0.0 for U+0000..U+%04X:" % LAST_CODE_POINT,
        "// %d shared delta blocks of %d, %d blocks per map." % (len(blocks), BLOCK_SIZE, len(lower_index)),
        "",
        "namespace kivo {",
        "namespace caseTableData {",
        "",
        "extern const int kCodePointCount = %d;" % CODE_POINT_COUNT,
        "extern const int kDeltaBlockCount = %d;" % len(blocks),
        "",
        c_array("kLowerBlockIndex", lower_z),
        "",
        c_array("kUpperBlockIndex", upper_z),
        "",
        c_array("kDeltaBlocks", deltas_z),
        "",
        "} // namespace caseTableData",
        "} // namespace kivo",
        "",
    ])

    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(source)


if __name__ == "__main__":
    main()
