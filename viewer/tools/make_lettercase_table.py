#!/usr/bin/python3
"""Writes the table of viewer/DXF_lettercase_table.inc: for every character whose key differs
from itself, the key is the lower case of its upper case (single characters of Unicode's
mappings), so that two names are equal under the key whenever lowercasing them (as Python's
str.lower, which ezdxf compares names by, with its final sigma) or uppercasing them makes them
equal. U+0130, whose lower case is two characters, is left to the code.

Runs of characters with one offset, every character or every second one, make one row:
{first, last, step, offset}.

Usage: make_lettercase_table.py > viewer/DXF_lettercase_table.inc
"""
import sys
import unicodedata
from collections import defaultdict


def key(c):
    upper = c.upper()
    if len(upper) != 1:
        upper = c
    return upper.lower()


def characters():
    return (chr(cp) for cp in range(0x110000) if not 0xD800 <= cp <= 0xDFFF)


def check(offsets):
    """Every class that lowercasing makes of single characters has one key."""
    classes = defaultdict(set)
    for c in characters():
        classes[c.lower()].add(c)
    for members in classes.values():
        keys = {"".join(key(x) for x in m) for m in members}
        if len(keys) > 1:
            sys.exit("split class: %s" % [hex(ord(m)) for m in members])


def main():
    offsets = {}
    for c in characters():
        k = key(c)
        if k == c:
            continue
        if len(k) != 1:
            if ord(c) != 0x130:
                sys.exit("a key of several characters: U+%04X" % ord(c))
            continue
        offsets[ord(c)] = ord(k) - ord(c)
    check(offsets)
    runs = []
    for cp in sorted(offsets):
        d = offsets[cp]
        if runs:
            first, last, step, offset = runs[-1]
            if offset == d and ((step == 0 and cp - last in (1, 2)) or (step and cp - last == step)):
                runs[-1] = (first, cp, cp - last, d)
                continue
        runs.append((cp, cp, 0, d))
    print("// Made by viewer/tools/make_lettercase_table.py from Unicode %s." % unicodedata.unidata_version)
    row = []
    for first, last, step, offset in runs:
        row.append("{0x%04X, 0x%04X, %d, %d}," % (first, last, step or 1, offset))
        if len(row) == 4:
            print(" ".join(row))
            row = []
    if row:
        print(" ".join(row))


if __name__ == "__main__":
    main()
