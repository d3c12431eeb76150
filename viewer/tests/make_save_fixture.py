#!/usr/bin/python3
"""Writes a DXF file, with ezdxf, holding what a save must keep although the view does not use
it; R12 unless the kind names another release. One fixture per kind:

  polyline_planes    2D polylines turned by their extrusion (mirrored, tilted) or raised by
                     their elevation, beside a 3D polyline
  polyline_arcs      bulges, start and end widths, default widths
  polyline_spline    a spline-fit polyline: its frame vertices (flag 16) and its fitted ones
  text_placement     text rotation, width factor, obliquing, mirroring, vertical alignment alone,
                     an alignment point at the origin; attribute rotation and layer
  thickness          thickness of lines, points, circles, arcs, texts and polylines, extrusion
                     of lines and points
  insert_space       an insert with a zero scale, an arrayed insert, paper space, block
                     contents on their own layers
  repeated_layer     a layer table naming "0" and another layer twice (other colours the
                     second time), with blocks and inserts of them
  control_characters line feeds, carriage returns, a tab and a delete written "\\U+XXXX" in
                     texts, a layer name and an attribute value, the rest of the text and
                     of the name reading as records when those characters end a line
  r2018_attributes   attributes of R2018 (AC1032), which carry a 71 and a 72 of their own after
                     their tag: single-line, centred and multi-line ones
  huge_insert        an insert scaled 1e300 of a block reaching 1e300: what it draws lies
                     beyond the double range
  long_emoji         an R2018 (UTF-8) text of 200 characters beyond U+FFFF

Usage: make_save_fixture.py KIND OUT.dxf
"""
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment


def polyline_planes(doc, msp):
    square = [(0, 0), (4, 0), (4, 3), (0, 3)]
    msp.add_polyline2d(square, close=True, dxfattribs={"layer": "MIRRORED", "extrusion": (0, 0, -1)})
    msp.add_polyline2d(square, dxfattribs={"layer": "TILTED", "extrusion": (1, 1, 1)})
    msp.add_polyline2d(square, dxfattribs={"layer": "RAISED", "elevation": (0, 0, 5)})
    msp.add_polyline2d(square, dxfattribs={"layer": "BOTH", "elevation": (0, 0, 2), "extrusion": (0, 0.6, 0.8)})
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)], dxfattribs={"layer": "SPACE"})


def polyline_arcs(doc, msp):
    slot = msp.add_polyline2d([(0, 0), (10, 0), (10, 4), (0, 4)], close=True, dxfattribs={"layer": "ARCS"})
    for vertex, bulge in zip(slot.vertices, (0.0, 1.0, 0.0, 1.0)):
        vertex.dxf.bulge = bulge
    wide = msp.add_polyline2d([(0, 10), (5, 10), (5, 15)], dxfattribs={
        "layer": "WIDE", "default_start_width": 0.5, "default_end_width": 0.25})
    wide.vertices[0].dxf.start_width = 1.0
    wide.vertices[0].dxf.end_width = 2.0
    wide.vertices[1].dxf.bulge = -0.4142135623730951
    # A closed one written open, ending where it starts, with a bulge on the way back.
    loop = msp.add_polyline2d([(20, 0), (24, 0), (24, 4), (20, 0)], dxfattribs={"layer": "ARCS"})
    loop.vertices[2].dxf.bulge = 0.5


def polyline_spline(doc, msp):
    frame = [(0, 0), (4, 6), (8, 0)]
    fitted = [(0, 0), (2, 2.2), (4, 3), (6, 2.2), (8, 0)]
    spline = msp.add_polyline2d(frame + fitted, dxfattribs={"layer": "SPLINE"})
    spline.dxf.flags = spline.dxf.flags | 4
    for i, vertex in enumerate(spline.vertices):
        vertex.dxf.flags = 16 if i < len(frame) else 8


def text_placement(doc, msp):
    msp.add_text("turned", dxfattribs={"layer": "TEXT", "insert": (1, 1), "height": 0.5, "rotation": 30})
    msp.add_text("wide", dxfattribs={"layer": "TEXT", "insert": (1, 3), "height": 0.5, "width": 2.0})
    msp.add_text("slanted", dxfattribs={"layer": "TEXT", "insert": (1, 5), "height": 0.5, "oblique": 15})
    msp.add_text("mirrored", dxfattribs={"layer": "TEXT", "insert": (1, 7), "height": 0.5,
                                         "text_generation_flag": 2})
    # Aligned by 73 alone: the format places it at its alignment point.
    top = msp.add_text("top", dxfattribs={"layer": "TEXT", "insert": (1, 9), "height": 0.5})
    top.dxf.valign = 3
    top.dxf.align_point = (6, 9, 0)
    # Centred on an alignment point at the origin.
    origin = msp.add_text("origin", dxfattribs={"layer": "TEXT", "insert": (3, 11), "height": 0.5, "halign": 1})
    origin.dxf.align_point = (0, 0, 0)
    both = msp.add_text("middle", dxfattribs={"layer": "TEXT", "height": 0.5, "rotation": 45})
    both.set_placement((8, 8), align=TextEntityAlignment.MIDDLE_CENTER)
    tag = doc.blocks.new("TAG")
    tag.add_line((0, 0), (2, 0))
    tag.add_attdef("NO", (0, 0.5), dxfattribs={"height": 0.25, "rotation": 90, "layer": "LABELS"})
    ref = msp.add_blockref("TAG", (20, 0), dxfattribs={"layer": "TAGS"})
    ref.add_attrib("NO", "7", (20, 0.5), dxfattribs={"height": 0.25, "rotation": 90, "layer": "LABELS"})


def thickness(doc, msp):
    a = {"layer": "THICK", "thickness": 2.5}
    msp.add_line((0, 0, 0), (5, 0, 0), dxfattribs=dict(a, extrusion=(0, 1, 0)))
    msp.add_line((0, 1, 0), (5, 1, 0), dxfattribs=a)
    msp.add_point((1, 2, 3), dxfattribs=dict(a, extrusion=(1, 0, 0)))
    msp.add_circle((5, 5), 1, dxfattribs=a)
    msp.add_arc((5, 5), 2, 10, 80, dxfattribs=a)
    msp.add_text("tall", dxfattribs=dict(a, insert=(0, 8), height=0.5))
    msp.add_polyline2d([(0, 10), (3, 10), (3, 12)], dxfattribs=a)


def insert_space(doc, msp):
    part = doc.blocks.new("PART", base_point=(0, 0))
    part.add_circle((0, 0), 1, dxfattribs={"layer": "PARTS"})
    part.add_line((-1, 0), (1, 0), dxfattribs={"layer": "AXES"})
    part.add_line((0, -1), (0, 1))
    msp.add_blockref("PART", (0, 0), dxfattribs={"layer": "FLAT", "xscale": 0})
    msp.add_blockref("PART", (10, 0), dxfattribs={"layer": "GRID", "column_count": 3, "row_count": 2,
                                                 "column_spacing": 5, "row_spacing": 4})
    msp.add_line((0, 20), (10, 20), dxfattribs={"layer": "MODEL"})
    paper = doc.layouts.active_layout()
    paper.add_line((0, 0), (297, 0), dxfattribs={"layer": "FRAME"})
    paper.add_text("Sheet 1", dxfattribs={"layer": "FRAME", "insert": (10, 10), "height": 5})


def repeated_layer(doc, msp):
    doc.layers.add("WALLS", color=1)
    door = doc.blocks.new("DOOR")
    door.add_line((0, 0), (1, 0))
    door.add_circle((0, 0), 0.5, dxfattribs={"layer": "WALLS"})
    window = doc.blocks.new("WINDOW")
    window.add_line((0, 0), (0, 2))
    msp.add_blockref("DOOR", (10, 0))
    msp.add_blockref("WINDOW", (20, 0), dxfattribs={"layer": "WALLS"})
    msp.add_line((0, 5), (4, 5), dxfattribs={"layer": "WALLS"})

    # ezdxf keeps one entry per name, so the repeated entries are written into its text.
    def repeat_entries(text):
        end = text.index("ENDTAB", text.index("LAYER\n 70\n"))
        end = text.rindex("  0\n", 0, end)
        repeated = "".join("  0\nLAYER\n  2\n%s\n 70\n0\n 62\n%d\n  6\nContinuous\n" % entry
                           for entry in (("0", 3), ("WALLS", 5)))
        return text[:end] + repeated + text[end:]
    return repeat_entries


def control_characters(doc, msp):
    doc.layers.add("CONTROLLED", color=2)
    records = "\\U+000A".join(["", "  0", "LINE", "  8", "0", " 10", "0", " 20", "0", " 11", "9", " 21", "9"])
    msp.add_text("first" + records, dxfattribs={"layer": "CONTROLLED", "insert": (0, 0), "height": 1})
    msp.add_text("cr\\U+000Dlf\\U+000Aboth\\U+000D\\U+000Aend", dxfattribs={"layer": "CONTROLLED", "insert": (0, 2)})
    msp.add_line((0, 4), (8, 4), dxfattribs={"layer": "CONTROLLED"})
    mark = doc.blocks.new("MARK")
    mark.add_line((0, 0), (1, 1))
    mark.add_attdef("NOTE", (0, 1), dxfattribs={"height": 0.5})
    ref = msp.add_blockref("MARK", (5, 5), dxfattribs={"layer": "MARKS"})
    ref.add_attrib("NOTE", "tab\\U+0009delete\\U+007Fend", (5, 6), dxfattribs={"height": 0.5})

    # ezdxf refuses a backslash in a layer name, so the name is written into its text (and
    # nothing that ezdxf would give an end-of-sequence record goes on that layer).
    def name_layer(text):
        return text.replace("CONTROLLED", "two\\U+000Dlines\\U+000A  0\\U+000AENDSEC")
    return name_layer


def r2018_attributes(doc, msp):
    label = doc.blocks.new("LABEL")
    label.add_line((0, 0), (4, 0))
    label.add_attdef("NAME", (0, 1), dxfattribs={"height": 0.5})
    ref = msp.add_blockref("LABEL", (10, 0), dxfattribs={"layer": "LABELS"})
    ref.add_attrib("NAME", "single", (10, 1), dxfattribs={"height": 0.5, "layer": "LABELS"})
    centred = ref.add_attrib("CODE", "centred", (10, 2), dxfattribs={"height": 0.5, "halign": 1, "layer": "LABELS"})
    centred.dxf.align_point = (12, 2, 0)
    lines = msp.add_mtext("two\\Plines", dxfattribs={"char_height": 0.5, "insert": (10, 4)})
    ref.add_attrib("NOTE", "two", (10, 4), dxfattribs={"height": 0.5, "layer": "LABELS"}).embed_mtext(lines)


def huge_insert(doc, msp):
    far = doc.blocks.new("FAR")
    far.add_line((0, 0), (1e300, 1e300))
    msp.add_blockref("FAR", (0, 0), dxfattribs={"layer": "FAR", "xscale": 1e300, "yscale": 1e300})
    msp.add_line((0, 0), (1, 1), dxfattribs={"layer": "NEAR"})


def long_emoji(doc, msp):
    smileys = "".join(chr(0x1F600 + i % 64) for i in range(200))
    msp.add_text(smileys, dxfattribs={"layer": "EMOJI", "insert": (0, 0), "height": 1})


KINDS = {f.__name__: f for f in (polyline_planes, polyline_arcs, polyline_spline, text_placement, thickness,
                                 insert_space, repeated_layer, control_characters, r2018_attributes,
                                 huge_insert, long_emoji)}
RELEASES = {"r2018_attributes": "R2018", "long_emoji": "R2018"}


def main(kind, path):
    doc = ezdxf.new(RELEASES.get(kind, "R12"))
    edit = KINDS[kind](doc, doc.modelspace())
    doc.saveas(path)
    if edit:
        with open(path, encoding="ascii", newline="") as f:
            text = f.read()
        with open(path, "w", encoding="ascii", newline="") as f:
            f.write(edit(text))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
