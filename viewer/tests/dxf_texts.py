#!/usr/bin/python3
"""The strings of a DXF file's model space as ezdxf's recovering reader gives them, which takes
every "\\U+XXXX" (upper-case hex digits) for its character, whatever it stands for: a NUL, a
lone surrogate. Characters outside printable ASCII print in Python's escapes.

Usage: dxf_texts.py FILE.dxf

Output: one line per string, in file order: kind, tab, value
"""
import sys

from ezdxf import recover


def shown(s):
    return ascii(s)[1:-1]


def main(path):
    doc, _ = recover.readfile(path)
    for e in doc.modelspace():
        print("LAYER\t" + shown(e.dxf.layer))
        if e.dxftype() == "TEXT":
            print("TEXT\t" + shown(e.dxf.text))
        elif e.dxftype() == "INSERT":
            for a in e.attribs:
                print("TAG\t" + shown(a.dxf.tag))
                print("VALUE\t" + shown(a.dxf.text))


if __name__ == "__main__":
    main(sys.argv[1])
