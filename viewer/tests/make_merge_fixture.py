#!/usr/bin/python3
"""Writes two R12 drawings, using ezdxf, that define blocks of the same names, some alike and
some not, for loading one into the other:

  first.dxf   PART (a circle), FRAME (a line and an insert of PART), SHARED (a circle of
              radius 2), an anonymous block (one line), each inserted once
  second.dxf  PART (a rectangle), PART_2 (two lines), FRAME (the same record as first's, but
              its insert of PART means second's PART), SHARED (as first's), BOLT (only here),
              an anonymous block of the first's name (another line), each inserted once,
              FRAME and PART_2 also inside another block, ASSY

  second_r2000.dxf  second.dxf as an R2000 file, whose layout blocks are named with "*" where
              R12 files have "$"

  letters_first.dxf   R12 in ANSI_1251: blocks named in Cyrillic, Greek, Armenian and Latin Extended
              letters, each a circle, and two of long Cyrillic names (200 and 255 letters)
  letters_second.dxf  R2018 (UTF-8): the same names in the other case (a final sigma where the
              first has a capital one), and the same long names, each block a line

  partners_932_first.dxf   R2000 in ANSI_932: a layer and a block named 画 (bytes 89 E6), the
              block a circle inserted on that layer, a line and a text there too
  partners_932_second.dxf  R2000 in ANSI_932: the same for 家 (89 C6, which ANSI_1251 reads as
              the upper case of what it makes of 画), its block a line and an insert of a
              block 画 defined as the first drawing's
  partners_936_first.dxf, partners_936_second.dxf  the same in ANSI_936 for 文 (CE C4) and
              武 (CE E4)

ezdxf names the first anonymous block of each drawing alike ("*U1" or so).

Usage: make_merge_fixture.py FOLDER
"""
import os
import sys

import ezdxf


def first(path):
    doc = ezdxf.new("R12")
    part = doc.blocks.new("PART")
    part.add_circle((0, 0), 1)
    frame = doc.blocks.new("FRAME", base_point=(1, 0))
    frame.add_line((0, 0), (4, 0))
    frame.add_blockref("PART", (4, 0))
    shared = doc.blocks.new("SHARED")
    shared.add_circle((0, 0), 2)
    anonymous = doc.blocks.new_anonymous_block("U")
    anonymous.add_line((0, 0), (1, 1))
    msp = doc.modelspace()
    msp.add_blockref("PART", (10, 10))
    msp.add_blockref("FRAME", (20, 0))
    msp.add_blockref("SHARED", (30, 0))
    msp.add_blockref(anonymous.name, (0, 20))
    msp.add_line((-5, -5), (-4, -4))
    doc.saveas(path)


def second(path, version="R12"):
    doc = ezdxf.new(version)
    doc.layers.add("PARTS", color=3)
    part = doc.blocks.new("PART")
    part.add_polyline2d([(0, 0), (3, 0), (3, 2), (0, 2)], close=True)
    part2 = doc.blocks.new("PART_2")
    part2.add_line((0, 0), (0, 7))
    part2.add_line((0, 7), (2, 7))
    frame = doc.blocks.new("FRAME", base_point=(1, 0))
    frame.add_line((0, 0), (4, 0))
    frame.add_blockref("PART", (4, 0))
    shared = doc.blocks.new("SHARED")
    shared.add_circle((0, 0), 2)
    bolt = doc.blocks.new("BOLT")
    bolt.add_circle((0, 0), 0.5)
    bolt.add_line((-1, 0), (1, 0))
    anonymous = doc.blocks.new_anonymous_block("U")
    anonymous.add_line((0, 0), (5, 0))
    assy = doc.blocks.new("ASSY")
    assy.add_blockref("FRAME", (0, 0), dxfattribs={"rotation": 90})
    assy.add_blockref("PART_2", (10, 0))
    msp = doc.modelspace()
    msp.add_blockref("PART", (30, 30), dxfattribs={"layer": "PARTS"})
    msp.add_blockref("FRAME", (40, 0), dxfattribs={"rotation": 90})
    msp.add_blockref("PART_2", (50, 50), dxfattribs={"layer": "PARTS"})
    msp.add_blockref("SHARED", (60, 10))
    msp.add_blockref("BOLT", (60, 0), dxfattribs={"xscale": 2, "yscale": 2})
    msp.add_blockref(anonymous.name, (0, 60))
    msp.add_blockref("ASSY", (-40, -40), dxfattribs={"rotation": 30})
    doc.saveas(path)


# Names of the first drawing's blocks and of the second's that readers take for the same.
LETTER_NAMES = [
    ("Дверь", "ДВЕРЬ"),
    ("ΘΎΡΑ", "θύρα"),
    ("ΟΔΟΣ", "οδος"),
    ("Դուռ", "ԴՈՒՌ"),
    ("Żaba", "ŻABA"),
    ("Ж" * 200, "ж" * 200),
    ("Я" * 255, "Я" * 255),
]


def letters(path, second):
    doc = ezdxf.new("R2018" if second else "R12")
    if not second:
        doc.encoding = "cp1251"
    msp = doc.modelspace()
    for i, names in enumerate(LETTER_NAMES):
        block = doc.blocks.new(names[second])
        if second:
            block.add_line((0, 0), (i + 1, 0))
        else:
            block.add_circle((0, 0), i + 1)
        msp.add_blockref(names[second], (10 * i, 5 * second))
    doc.saveas(path)


# Code pages without a table in Planview, and two characters of each whose bytes ANSI_1251
# reads as a lower- and an upper-case letter.
PARTNERS = {"932": ("cp932", "画", "家"), "936": ("gbk", "文", "武")}


def partners(path, code_page, second):
    encoding, shared, own = PARTNERS[code_page]
    name = own if second else shared
    doc = ezdxf.new("R2000")
    doc.encoding = encoding
    doc.layers.new(name, dxfattribs={"color": 5 if second else 1})
    common = doc.blocks.new(shared)
    common.add_circle((0, 0), 1)
    msp = doc.modelspace()
    at = 10 if second else 0
    if second:
        block = doc.blocks.new(own)
        block.add_line((0, 0), (3, 0))
        block.add_blockref(shared, (3, 0))
    msp.add_blockref(name, (at, 0), dxfattribs={"layer": name})
    msp.add_line((at, -5), (at + 5, -5), dxfattribs={"layer": name})
    msp.add_text(name + " text", dxfattribs={"layer": name, "height": 1, "insert": (at, 5)})
    doc.saveas(path)


def main(folder):
    first(os.path.join(folder, "first.dxf"))
    second(os.path.join(folder, "second.dxf"))
    second(os.path.join(folder, "second_r2000.dxf"), "R2000")
    letters(os.path.join(folder, "letters_first.dxf"), False)
    letters(os.path.join(folder, "letters_second.dxf"), True)
    for code_page in PARTNERS:
        partners(os.path.join(folder, "partners_%s_first.dxf" % code_page), code_page, False)
        partners(os.path.join(folder, "partners_%s_second.dxf" % code_page), code_page, True)


if __name__ == "__main__":
    main(sys.argv[1])
