#!/usr/bin/python3
"""Writes a varied R12 DXF file, with ezdxf, from a seed: every entity kind our reader reads,
mixed, with the groups the view does not use (text rotation, width, obliquing, mirroring and
both alignments, bulges and widths, elevations and turned extrusions, spline-fit and curve-fit
polylines with their frame and fit vertices, meshes, thickness) and blocks placed by nested
inserts with attributes, negative and zero scales, arrays, base points, contents on layers of
their own, paper space. The same seed writes the same file.

Usage: make_random_drawing.py SEED OUT.dxf [--no-text]
  --no-text  leaves out texts and attributes (whose drawn box depends on a font), bulges (the
             view draws them straight) and tilted extrusions outside blocks, for comparing
             extents with what ezdxf measures; and zero
             scales (drawn as 1), arrays (drawn once), elevations (drawn at 0), paper space
             (drawn with model space), widths (drawn thin) and scales of different sizes
"""
import math
import random
import sys

import ezdxf

LAYERS = ["0", "WALLS", "DOORS", "TEXT", "HIDDEN"]


class Maker:
    def __init__(self, seed, texts):
        self.r = random.Random(seed)
        self.texts = texts
        self.blocks = []
        self.tilts = True

    def num(self, low=-50.0, high=50.0):
        return round(self.r.uniform(low, high), self.r.choice((0, 1, 3, 6)))

    def pt(self, z=False):
        return (self.num(), self.num(), self.num(-10, 10) if z else 0.0)

    def extrusion(self):
        pick = self.r.random()
        if pick < 0.6:
            return None
        if pick < 0.8 or not self.tilts:
            return (0.0, 0.0, -1.0)
        v = (self.r.uniform(-1, 1), self.r.uniform(-1, 1), self.r.uniform(-1, 1))
        n = math.sqrt(sum(c * c for c in v)) or 1.0
        return tuple(round(c / n, 6) for c in v)

    def attribs(self, with_extrusion=True, thickness=True):
        a = {"layer": self.r.choice(LAYERS), "color": self.r.choice((256, 0, 1, 3, 5, 7, 250))}
        if thickness and self.r.random() < 0.25:
            a["thickness"] = self.num(-5, 5)
        if with_extrusion:
            e = self.extrusion()
            if e:
                a["extrusion"] = e
        return a

    def text_attribs(self):
        a = self.attribs()
        a["insert"] = self.pt(z=self.r.random() < 0.3)
        a["height"] = abs(self.num(0.1, 5)) or 1.0
        if self.r.random() < 0.5:
            a["rotation"] = self.num(-360, 360)
        if self.r.random() < 0.3:
            a["width"] = abs(self.num(0.2, 3)) or 1.0
        if self.r.random() < 0.3:
            a["oblique"] = self.num(-30, 30)
        if self.r.random() < 0.2:
            a["text_generation_flag"] = self.r.choice((2, 4, 6))
        halign = self.r.choice((0, 0, 1, 2, 3, 4, 5))
        valign = self.r.choice((0, 0, 1, 2, 3))
        if halign:
            a["halign"] = halign
        if valign:
            a["valign"] = valign
        if halign or valign or self.r.random() < 0.2:
            a["align_point"] = self.r.choice((self.pt(), (0.0, 0.0, 0.0)))
        return a

    def polyline2d(self, space):
        count = self.r.randint(2, 7)
        points = [self.pt()[:2] for _ in range(count)]
        a = self.attribs()
        if self.texts and self.r.random() < 0.4:  # the view draws the polyline at 0
            a["elevation"] = (0.0, 0.0, self.num(-10, 10))
        if self.texts and self.r.random() < 0.2:  # the view draws widths thin
            a["default_start_width"] = abs(self.num(0, 2))
            a["default_end_width"] = abs(self.num(0, 2))
        pl = space.add_polyline2d(points, close=self.r.random() < 0.4, dxfattribs=a)
        for v in pl.vertices:
            if self.texts and self.r.random() < 0.4:
                v.dxf.bulge = self.num(-2, 2)
            if self.texts and self.r.random() < 0.2:
                v.dxf.start_width = abs(self.num(0, 2))
                v.dxf.end_width = abs(self.num(0, 2))
        fit = self.r.random()
        if fit < 0.15:  # spline-fit: the frame first, then the fitted vertices
            pl.dxf.flags = pl.dxf.flags | 4
            pl.append_vertices([self.pt()[:2] for _ in range(self.r.randint(2, 5))], dxfattribs={"flags": 8})
            for v in pl.vertices[:count]:
                v.dxf.flags = 16
        elif fit < 0.3:  # curve-fit: extra vertices among the given ones
            pl.dxf.flags = pl.dxf.flags | 2
            for i, v in enumerate(pl.vertices):
                if i % 2:
                    v.dxf.flags = 1
                    v.dxf.tangent = self.num(0, 360)

    def polyline3d(self, space):
        a = self.attribs(with_extrusion=False)
        pl = space.add_polyline3d([self.pt(z=True) for _ in range(self.r.randint(2, 6))],
                                  close=self.r.random() < 0.3, dxfattribs=a)
        if self.r.random() < 0.2:
            pl.dxf.flags = pl.dxf.flags | 4
            pl.append_vertices([self.pt(z=True) for _ in range(3)], dxfattribs={"flags": 8 | 32})
            for v in list(pl.vertices)[:-3]:
                v.dxf.flags = 16 | 32

    def mesh(self, space):
        m, n = self.r.randint(2, 4), self.r.randint(2, 4)
        mesh = space.add_polymesh(size=(m, n), dxfattribs=self.attribs(with_extrusion=False, thickness=False))
        for i in range(m):
            for j in range(n):
                mesh.set_mesh_vertex((i, j), (i * 2 + self.num(-0.5, 0.5), j * 2, self.num(-3, 3)))
        if self.r.random() < 0.3:
            mesh.dxf.flags = mesh.dxf.flags | self.r.choice((1, 32, 33))

    def polyface(self, space):
        pf = space.add_polyface(dxfattribs=self.attribs(with_extrusion=False, thickness=False))
        for _ in range(self.r.randint(1, 3)):
            pf.append_face([self.pt(z=True) for _ in range(self.r.choice((3, 4)))])

    def insert(self, space, candidates):
        if not candidates:
            return
        name = self.r.choice(candidates)
        a = self.attribs(thickness=False)
        size = abs(self.num(0.2, 3)) or 1.0
        for axis in ("xscale", "yscale", "zscale"):
            if not self.texts:  # ezdxf measures nested inserts only when they keep right angles
                a[axis] = size * self.r.choice((1, -1))
                continue
            pick = self.r.random()
            if pick < 0.15:
                a[axis] = -abs(self.num(0.2, 3)) or -1.0
            elif pick < 0.2 and self.texts:  # drawn at scale 1
                a[axis] = 0.0
            elif pick < 0.5:
                a[axis] = abs(self.num(0.2, 3)) or 1.0
        if self.r.random() < 0.5:
            a["rotation"] = self.num(-360, 360)
        if self.r.random() < 0.2 and self.texts:  # drawn once
            a["column_count"] = self.r.randint(1, 3)
            a["row_count"] = self.r.randint(1, 3)
            a["column_spacing"] = self.num(-20, 20)
            a["row_spacing"] = self.num(-20, 20)
        ref = space.add_blockref(name, self.pt(z=self.r.random() < 0.3), dxfattribs=a)
        if self.texts and self.r.random() < 0.4:
            for k in range(self.r.randint(1, 2)):
                ta = self.text_attribs()
                ta.pop("thickness", None)
                if self.r.random() < 0.3:
                    ta["flags"] = self.r.choice((1, 2, 8))
                ref.add_attrib("TAG%d" % k, "value %d" % k, ta.pop("insert"), dxfattribs=ta)

    def entity(self, space, candidates):
        kinds = ["line", "point", "circle", "arc", "solid", "face", "poly2d", "poly3d", "mesh", "polyface",
                 "insert"]
        if self.texts:
            kinds += ["text", "text"]
        kind = self.r.choice(kinds)
        if kind == "arc" and not self.tilts:
            kind = "circle"  # the view's box of an arc outside blocks is of its plane alone
        if kind == "line":
            space.add_line(self.pt(True), self.pt(True), dxfattribs=self.attribs(with_extrusion=self.texts))
        elif kind == "point":  # the view places a point by its extrusion
            space.add_point(self.pt(True), dxfattribs=self.attribs(with_extrusion=self.texts))
        elif kind == "circle":
            space.add_circle(self.pt(self.r.random() < 0.3), abs(self.num(0.1, 20)) or 1.0, dxfattribs=self.attribs())
        elif kind == "arc":
            space.add_arc(self.pt(self.r.random() < 0.3), abs(self.num(0.1, 20)) or 1.0, self.num(-360, 360),
                          self.num(-360, 360), dxfattribs=self.attribs())
        elif kind == "solid":
            space.add_solid([self.pt() for _ in range(self.r.choice((3, 4)))], dxfattribs=self.attribs())
        elif kind == "face":
            a = self.attribs(with_extrusion=False, thickness=False)
            if self.r.random() < 0.3:
                a["invisible"] = self.r.randint(1, 15)
            space.add_3dface([self.pt(True) for _ in range(self.r.choice((3, 4)))], dxfattribs=a)
        elif kind == "poly2d":
            self.polyline2d(space)
        elif kind == "poly3d":
            self.polyline3d(space)
        elif kind == "mesh":
            self.mesh(space)
        elif kind == "polyface":
            self.polyface(space)
        elif kind == "insert":
            tilts, self.tilts = self.tilts, True
            self.insert(space, candidates)
            self.tilts = tilts
        elif kind == "text":
            space.add_text("t%d" % self.r.randint(0, 999), dxfattribs=self.text_attribs())

    def drawing(self):
        doc = ezdxf.new("R12")
        for i, name in enumerate(LAYERS[1:]):
            doc.layers.add(name, color=i + 1)
        for b in range(self.r.randint(1, 4)):
            name = "B%d" % b
            block = doc.blocks.new(name, base_point=self.pt(z=self.r.random() < 0.3))
            for _ in range(self.r.randint(0, 5)):
                self.entity(block, self.blocks)  # inserts only of earlier blocks: nested, no cycle
            if self.texts and self.r.random() < 0.4:
                ta = self.text_attribs()
                block.add_attdef("TAG0", ta.pop("insert"), dxfattribs=ta)
            self.blocks.append(name)
        msp = doc.modelspace()
        # The box of a tilted curve drawn outside any insert is the view's own (its plane's).
        self.tilts = self.texts
        for _ in range(self.r.randint(5, 25)):
            self.entity(msp, self.blocks)
        if self.texts and self.r.random() < 0.5:  # the view draws paper space too
            psp = doc.layout()
            for _ in range(self.r.randint(1, 4)):
                self.entity(psp, self.blocks)
        return doc


def main(seed, out, texts=True):
    Maker(seed, texts).drawing().saveas(out)


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2], "--no-text" not in sys.argv[3:])
