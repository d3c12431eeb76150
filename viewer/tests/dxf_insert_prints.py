#!/usr/bin/python3
"""What an independent reader (ezdxf) draws for each insert of a DXF file's model space: the
insertion point, the kinds and number of the entities the insert draws (nested inserts
followed) and the box around them.

Usage: dxf_insert_prints.py FILE.dxf

Output: one line per insert, sorted: x y | kinds | box (numbers to 3 decimals)
"""
import sys
from collections import Counter

from ezdxf import bbox
from dxf_unicode import read_dxf


def drawn(insert):
    out = []
    for e in insert.virtual_entities():
        if e.dxftype() == "INSERT":
            out += drawn(e)
        else:
            out.append(e)
    return out


def main(path):
    doc = read_dxf(path)
    lines = []
    for insert in doc.modelspace().query("INSERT"):
        entities = drawn(insert)
        kinds = Counter(e.dxftype() for e in entities)
        box = bbox.extents(entities)
        corners = (*box.extmin, *box.extmax) if box.has_data else ()
        lines.append("%.3f %.3f | %s | %s" % (
            insert.dxf.insert.x, insert.dxf.insert.y,
            " ".join("%s=%d" % k for k in sorted(kinds.items())),
            " ".join("%.3f" % v for v in corners)))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main(sys.argv[1])
