#!/usr/bin/python3
"""What an independent reader (ezdxf) finds as the extents of a DXF file's model space: the box
of everything drawn, inserts followed, and the box the file's header states.

Usage: dxf_extents.py FILE.dxf

Output lines (tab-separated):
  DRAWN   min_x min_y min_z max_x max_y max_z    (absent when nothing is drawn)
  HEADER  min_x min_y min_z max_x max_y max_z    ($EXTMIN and $EXTMAX)
"""
import sys

import ezdxf
from ezdxf import bbox


def main(path):
    doc = ezdxf.readfile(path)
    box = bbox.extents(doc.modelspace())
    if box.has_data:
        print("\t".join(["DRAWN", *(repr(v) for v in (*box.extmin, *box.extmax))]))
    low = doc.header.get("$EXTMIN", (0, 0, 0))
    high = doc.header.get("$EXTMAX", (0, 0, 0))
    print("\t".join(["HEADER", *(repr(float(v)) for v in (*low, *high))]))


if __name__ == "__main__":
    main(sys.argv[1])
