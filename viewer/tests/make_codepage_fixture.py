#!/usr/bin/python3
"""Writes a DXF file, with ezdxf, whose texts and names are not ASCII, in the code page its
release keeps them in. One fixture per kind:

  r12_ansi_1251     R12 (AC1009) in ANSI_1251: Cyrillic layer, text, block, attribute tag and value
  r2000_ansi_1251   the same drawing as R2000 (AC1015), still ANSI_1251
  r12_ansi_1252     R12 in ANSI_1252: Western European accents
  r2013_utf8        R2013 (AC1027), UTF-8: Cyrillic, and characters no ANSI code page holds
                    together with Cyrillic (Greek, CJK)
  r2018_utf8        R2018 (AC1032), UTF-8, the same without the attribute (R2018 gives an
                    attribute a code 71 of its own, which a file of an earlier release takes
                    for the text's mirroring)
  r2000_ansi_932    R2000 in ANSI_932 (Shift-JIS, double-byte, with "\\" as a second byte)
  r2000_ansi_936    R2000 in ANSI_936 (GBK, double-byte)

Each kind names its block and its layer apart from the others, so that two fixtures loaded
into one drawing keep theirs.

The files in codepage/ beside this script were made by it.

Usage: make_codepage_fixture.py KIND OUT.dxf
"""
import sys

import ezdxf

KINDS = {
    # kind: (release, encoding, words)
    "r12_ansi_1251": ("R12", "cp1251", ["Слой", "Привет, мир", "Блок", "ЦЕНА", "Ёлка №5"]),
    "r2000_ansi_1251": ("R2000", "cp1251", ["Этаж", "Дверь", "Узел", "МАРКА", "Щит «А»"]),
    "r12_ansi_1252": ("R12", "cp1252", ["Façade", "Große Tür", "Élément", "PRÉNOM", "Señor"]),
    "r2013_utf8": ("R2013", "utf8", ["Чертёж", "Ω 中文 Привет", "Узел-Ω", "ТЭГ", "ξ ≤ 5"]),
    "r2018_utf8": ("R2018", "utf8", ["План-Ω", "Σ ≈ 中 Ж", "Узел-中", None, None]),
    "r2000_ansi_932": ("R2000", "cp932", ["図面ソ", "日本語テキスト", "ブロック表", "タグ", "値ソ"]),
    "r2000_ansi_936": ("R2000", "gbk", ["图层", "中文文字", "图块", "标签", "数值"]),
}


def main(kind, path):
    release, encoding, (layer, text, block_name, tag, value) = KINDS[kind]
    doc = ezdxf.new(release)
    if release in ("R12", "R2000"):
        doc.encoding = encoding
    msp = doc.modelspace()
    doc.layers.new(layer, dxfattribs={"color": 3})
    msp.add_text(text, dxfattribs={"layer": layer, "height": 10, "insert": (0, 0)})
    msp.add_line((0, -5), (100, -5), dxfattribs={"layer": layer})
    block = doc.blocks.new(name=block_name)
    block.add_line((0, 0), (10, 10))
    insert = msp.add_blockref(block_name, (50, 20), dxfattribs={"layer": layer})
    if tag:
        block.add_attdef(tag, insert=(0, 12), text="?", dxfattribs={"height": 2})
        insert.add_attrib(tag, value, insert=(50, 32), dxfattribs={"height": 2, "layer": layer})
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
