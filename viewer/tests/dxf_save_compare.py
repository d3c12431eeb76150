#!/usr/bin/python3
"""Whether a saved DXF file means to an independent reader (ezdxf) what the loaded one did.

Usage: dxf_save_compare.py ORIGINAL.dxf [ORIGINAL2.dxf ...] SAVED.dxf

(Several originals: the saved file is a drawing they were merged into.)

For every entity of the kinds our reader keeps (POINT, LINE, CIRCLE, ARC, TEXT, SOLID, 3DFACE,
POLYLINE, INSERT with its ATTRIBs, ATTDEF) in model space, paper space and each block, both files
are reduced to a fingerprint of what the entity means: its layer and space, its geometry in world
coordinates (a 2D polyline's vertices through its elevation and extrusion, bulges and widths,
a text's placement, rotation, width factor, obliquing and mirroring, an insert's scale and
array, thicknesses). The saved file may order entities differently, so each space and block is
compared as a multiset. Every difference is printed, one line each; the exit status is 1 when
there is any.
"""
import collections
import math
import re
import sys

import ezdxf
from ezdxf.math import OCS, Vec3
from dxf_unicode import dxf_text, read_dxf


KINDS = {"POINT", "LINE", "CIRCLE", "ARC", "TEXT", "SOLID", "3DFACE", "POLYLINE", "INSERT", "ATTDEF"}
LAYOUT_BLOCKS = ("*model_space", "*paper_space", "$model_space", "$paper_space")


def num(v):
    v = float(v)
    if not math.isfinite(v):
        return str(v)
    text = "%.6f" % v
    return "0.000000" if text == "-0.000000" else text


def vec(p):
    p = Vec3(p)
    return "(%s %s %s)" % (num(p.x), num(p.y), num(p.z))


def direction(e):
    return Vec3(e.dxf.get("extrusion", (0, 0, 1))).normalize()


def ocs_of(e):
    return OCS(direction(e))


def common(e):
    facts = ["layer=" + e.dxf.layer]
    thickness = e.dxf.get("thickness", 0.0) if e.dxf.is_supported("thickness") else 0.0
    if thickness:
        facts += ["thickness=" + num(thickness), "extrusion=" + vec(direction(e))]
    return facts


def text_facts(e):
    d = e.dxf
    ocs = ocs_of(e)
    halign, valign = d.get("halign", 0), d.get("valign", 0)
    facts = ["insert=" + vec(ocs.to_wcs(d.insert)), "height=" + num(d.get("height", 1.0)),
             "rotation=" + num(d.get("rotation", 0.0)), "width=" + num(d.get("width", 1.0)),
             "oblique=" + num(d.get("oblique", 0.0)), "mirror=%d" % d.get("text_generation_flag", 0),
             "halign=%d" % halign, "valign=%d" % valign, "text=" + d.get("text", ""),
             "extrusion=" + vec(direction(e))]
    if halign or valign:
        facts.append("align=" + vec(ocs.to_wcs(d.get("align_point", (0, 0, 0)))))
    if e.dxftype() in ("ATTRIB", "ATTDEF"):
        facts += ["tag=" + d.get("tag", ""), "flags=%d" % d.get("flags", 0)]
    return facts


def polyline_facts(e):
    d = e.dxf
    flags = d.get("flags", 0)
    if e.is_polygon_mesh:
        return ["mesh %d %d flags=%d" % (d.get("m_count", 0), d.get("n_count", 0), flags)] + [
            vec(v.dxf.location) for v in e.vertices]
    if e.is_poly_face_mesh:
        out = ["polyface"]
        for v in e.vertices:
            if v.is_face_record:
                out.append("face " + " ".join(str(abs(v.dxf.get(k, 0))) for k in ("vtx0", "vtx1", "vtx2", "vtx3")))
            else:
                out.append(vec(v.dxf.location))
        return out
    vertices = list(e.vertices)
    three_d = e.is_3d_polyline
    ocs = ocs_of(e)
    elevation = Vec3(d.get("elevation", (0, 0, 0))).z

    def where(v):
        p = Vec3(v.dxf.location)
        return p if three_d else ocs.to_wcs(Vec3(p.x, p.y, elevation))

    closed = bool(flags & 1)
    # An open polyline whose last vertex repeats the first is the closed one without it.
    if not closed and vertices and Vec3(vertices[0].dxf.location) == Vec3(vertices[-1].dxf.location):
        closed, vertices = True, vertices[:-1]
    out = ["polyline flags=%d closed=%d" % (flags & ~1, closed),
           "widths=%s %s" % (num(d.get("default_start_width", 0)), num(d.get("default_end_width", 0)))]
    for v in vertices:
        vd = v.dxf
        out.append("%s bulge=%s w=%s,%s vflags=%d" % (vec(where(v)), num(vd.get("bulge", 0)),
                                                     num(vd.get("start_width", 0)), num(vd.get("end_width", 0)),
                                                     vd.get("flags", 0) & ~32))
    return out


def facts(e):
    t = e.dxftype()
    d = e.dxf
    out = [t] + common(e)
    if t == "LINE":
        out += [vec(d.start), vec(d.end)]
    elif t == "POINT":
        out += [vec(d.location)]
    elif t in ("CIRCLE", "ARC"):
        out += ["centre=" + vec(ocs_of(e).to_wcs(d.center)), "r=" + num(d.radius), "extrusion=" + vec(direction(e))]
        if t == "ARC":
            out += ["angles=%s %s" % (num(d.start_angle), num(d.end_angle))]
    elif t in ("TEXT", "ATTDEF"):
        out += text_facts(e)
    elif t == "SOLID":
        ocs = ocs_of(e)
        out += [vec(ocs.to_wcs(d.get(k, (0, 0, 0)))) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
    elif t == "3DFACE":
        out += [vec(d.get(k, (0, 0, 0))) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
        out += ["invisible=%d" % d.get("invisible", 0)]
    elif t == "POLYLINE":
        out += polyline_facts(e)
    elif t == "INSERT":
        out += ["name=" + d.name, "insert=" + vec(ocs_of(e).to_wcs(d.insert)), "extrusion=" + vec(direction(e)),
                "scale=%s %s %s" % (num(d.get("xscale", 1)), num(d.get("yscale", 1)), num(d.get("zscale", 1))),
                "rotation=" + num(d.get("rotation", 0)),
                "array=%d x %d at %s, %s" % (d.get("column_count", 1), d.get("row_count", 1),
                                            num(d.get("column_spacing", 0)), num(d.get("row_spacing", 0)))]
        out += sorted("attrib[" + " ".join(["layer=" + a.dxf.layer] + text_facts(a)) + "]" for a in e.attribs)
    return " | ".join(out)


def fingerprints(path):
    doc = read_dxf(path)
    groups = collections.defaultdict(collections.Counter)
    for space, layout in (("model space", doc.modelspace()), ("paper space", doc.layouts.active_layout())):
        for e in layout:
            if e.dxftype() in KINDS:
                groups[space][dxf_text(facts(e))] += 1
    for block in doc.blocks:
        if block.name.lower().startswith(LAYOUT_BLOCKS):
            continue
        name = "block " + dxf_text(block.name)
        groups[name] += collections.Counter()
        for e in block:
            if e.dxftype() in KINDS:
                groups[name][dxf_text(facts(e))] += 1
    return groups


def main(originals, saved):
    before = collections.defaultdict(collections.Counter)
    for original in originals:
        for where, counts in fingerprints(original).items():
            before[where] += counts
    after = fingerprints(saved)
    problems = []
    for where in sorted(set(before) | set(after)):
        lost = before[where] - after[where]
        gained = after[where] - before[where]
        for f, n in sorted(lost.items()):
            problems.append("%s: lost %d x %s" % (where, n, f))
        for f, n in sorted(gained.items()):
            problems.append("%s: gained %d x %s" % (where, n, f))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:-1], sys.argv[-1]))
