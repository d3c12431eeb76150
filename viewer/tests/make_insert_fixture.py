#!/usr/bin/python3
"""Writes an R12 drawing made almost only of inserts, using ezdxf: blocks nested three deep,
inserted moved, turned, scaled, mirrored and under extrusions, an insert of an empty block and
one of a block that holds only an attribute definition (neither draws anything), all far from
what is drawn. ezdxf leaves the header's extents empty, so a reader must work them out.

Usage: make_insert_fixture.py OUT.dxf
"""
import sys

import ezdxf


def main(path):
    doc = ezdxf.new("R12")
    doc.layers.add("PLAN", color=5)
    wall = doc.blocks.new("WALL", base_point=(2, 1))
    wall.add_line((2, 1), (12, 1))
    wall.add_line((12, 1), (12, 6))
    wall.add_polyline2d([(2, 1), (4, 3), (6, 1)])
    column = doc.blocks.new("COLUMN")
    column.add_circle((0, 0), 0.5)
    column.add_arc((0, 0), 1, 30, 300)
    bay = doc.blocks.new("BAY")
    bay.add_blockref("WALL", (0, 0))
    bay.add_blockref("WALL", (10, 0), dxfattribs={"rotation": 90})
    bay.add_blockref("COLUMN", (5, 5), dxfattribs={"xscale": 2, "yscale": 3})
    floor = doc.blocks.new("FLOOR")
    floor.add_blockref("BAY", (0, 0))
    floor.add_blockref("BAY", (30, 0), dxfattribs={"rotation": 180, "xscale": -1})
    floor.add_blockref("BAY", (0, 30), dxfattribs={"rotation": 45, "xscale": 0.5, "yscale": 0.5, "zscale": 0.5})
    doc.blocks.new("EMPTY")
    tags = doc.blocks.new("TAGS")
    tags.add_attdef("ROOM", (500, 500), dxfattribs={"height": 2})

    msp = doc.modelspace()
    msp.add_blockref("FLOOR", (100, 200), dxfattribs={"layer": "PLAN", "rotation": 15})
    msp.add_blockref("COLUMN", (-50, -40), dxfattribs={"layer": "PLAN", "extrusion": (0, 0, -1)})
    msp.add_blockref("BAY", (-80, 150), dxfattribs={"layer": "PLAN", "extrusion": (0, 0.6, 0.8), "rotation": 20})
    msp.add_blockref("EMPTY", (5000, 5000), dxfattribs={"layer": "PLAN"})
    msp.add_blockref("TAGS", (-5000, -5000), dxfattribs={"layer": "PLAN"})
    msp.add_line((90, 190), (95, 190), dxfattribs={"layer": "PLAN"})
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
