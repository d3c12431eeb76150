#!/usr/bin/python3
"""Where an independent reader (ezdxf) finds each entity of a DXF file's model space: its layer,
kind and place, and for an insert what it draws (nested inserts followed) rather than its
block's name, so that a block renamed by a merge prints as before.

Usage: dxf_layer_prints.py FILE.dxf

Output: one line per entity, sorted: layer | kind | place | what it draws or says
"""
import sys
from collections import Counter

from ezdxf import bbox
from dxf_insert_prints import drawn
from dxf_unicode import read_dxf


def place(p):
    return "%.3f %.3f" % (p.x, p.y)


def describe(e):
    t = e.dxftype()
    d = e.dxf
    if t == "INSERT":
        entities = drawn(e)
        box = bbox.extents(entities)
        corners = (*box.extmin, *box.extmax) if box.has_data else ()
        kinds = " ".join("%s=%d" % k for k in sorted(Counter(x.dxftype() for x in entities).items()))
        return [place(d.insert), kinds + " " + " ".join("%.3f" % v for v in corners)]
    if t == "LINE":
        return [place(d.start), place(d.end)]
    if t == "TEXT":
        return [place(d.insert), d.text]
    if t == "CIRCLE":
        return [place(d.center), "%.3f" % d.radius]
    return [""]


def main(path):
    doc = read_dxf(path)
    lines = [" | ".join([e.dxf.layer, e.dxftype()] + describe(e)) for e in doc.modelspace()]
    sys.stdout.buffer.write("".join(line + "\n" for line in sorted(lines)).encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])
