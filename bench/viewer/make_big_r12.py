#!/usr/bin/python3
"""Writes a large R12 drawing with ezdxf for the viewer benchmarks.

Usage: make_big_r12.py OUT.dxf [ENTITIES] [MIX]

Entities are spread over 500 layers and 200 blocks in a fixed pseudo-random order. MIX
"lines" (the default): lines mostly, then circles, arcs, texts, polylines of 8 vertices and
inserts. MIX "shapes": a drawing heavier in shapes, of about 61% lines, 8% circles, 7.5% arcs,
7.5% closed polylines (rectangles and polygons), 14% open polylines of 3 to 20 vertices,
1.35% texts and 0.65% inserts, with sizes spread from a fraction of a unit to a few dozen.
"""
import math
import random
import sys

import ezdxf


def new_drawing():
    doc = ezdxf.new("R12")
    layers = [f"L{i:03d}" for i in range(500)]
    for i, name in enumerate(layers):
        doc.layers.add(name, color=1 + i % 255)
    for b in range(200):
        block = doc.blocks.new(f"B{b:03d}")
        block.add_line((0, 0), (1, 1))
        block.add_circle((0.5, 0.5), 0.25)
    return doc, layers


def add_lines_mix(msp, rng, layers, count):
    for i in range(count):
        attribs = {"layer": layers[rng.randrange(len(layers))]}
        x, y = rng.uniform(0, 1000), rng.uniform(0, 1000)
        kind = rng.random()
        if kind < 0.6:
            msp.add_line((x, y), (x + rng.uniform(-5, 5), y + rng.uniform(-5, 5)), dxfattribs=attribs)
        elif kind < 0.72:
            msp.add_circle((x, y), rng.uniform(0.1, 5), dxfattribs=attribs)
        elif kind < 0.82:
            msp.add_arc((x, y), rng.uniform(0.1, 5), rng.uniform(0, 360), rng.uniform(0, 360), dxfattribs=attribs)
        elif kind < 0.9:
            attribs["height"] = 1.0
            msp.add_text(f"T{i}", dxfattribs=attribs).set_placement((x, y))
        elif kind < 0.97:
            points = [(x + rng.uniform(-5, 5), y + rng.uniform(-5, 5)) for _ in range(8)]
            msp.add_polyline2d(points, dxfattribs=attribs)
        else:
            attribs["rotation"] = rng.uniform(0, 360)
            msp.add_blockref(f"B{rng.randrange(200):03d}", (x, y), dxfattribs=attribs)


def size(rng, low, high):
    """A size spread evenly on a log scale: many small parts, a few large ones."""
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def add_shapes_mix(msp, rng, layers, count):
    for i in range(count):
        attribs = {"layer": layers[rng.randrange(len(layers))]}
        x, y = rng.uniform(0, 1000), rng.uniform(0, 1000)
        kind = rng.random()
        if kind < 0.61:
            length, angle = size(rng, 0.2, 30), rng.uniform(0, 2 * math.pi)
            end = (x + length * math.cos(angle), y + length * math.sin(angle))
            msp.add_line((x, y), end, dxfattribs=attribs)
        elif kind < 0.69:
            msp.add_circle((x, y), size(rng, 0.2, 20), dxfattribs=attribs)
        elif kind < 0.765:
            msp.add_arc((x, y), size(rng, 0.2, 20), rng.uniform(0, 360), rng.uniform(0, 360), dxfattribs=attribs)
        elif kind < 0.84:
            if rng.random() < 0.5:
                w, h = size(rng, 0.3, 30), size(rng, 0.3, 30)
                points = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
            else:
                r, n, turn = size(rng, 0.3, 20), rng.randrange(3, 13), rng.uniform(0, 2 * math.pi)
                points = [(x + r * math.cos(turn + 2 * math.pi * k / n), y + r * math.sin(turn + 2 * math.pi * k / n))
                          for k in range(n)]
            msp.add_polyline2d(points, close=True, dxfattribs=attribs)
        elif kind < 0.98:
            step = size(rng, 0.2, 8)
            points = [(x, y)]
            for _ in range(rng.randrange(2, 20)):
                x, y = x + rng.uniform(-step, step), y + rng.uniform(-step, step)
                points.append((x, y))
            msp.add_polyline2d(points, dxfattribs=attribs)
        elif kind < 0.9935:
            attribs["height"] = size(rng, 0.5, 4)
            msp.add_text(f"T{i}", dxfattribs=attribs).set_placement((x, y))
        else:
            attribs["rotation"] = rng.uniform(0, 360)
            attribs["xscale"] = attribs["yscale"] = size(rng, 0.5, 10)
            msp.add_blockref(f"B{rng.randrange(200):03d}", (x, y), dxfattribs=attribs)


def main(path, count, mix):
    rng = random.Random(12345)
    doc, layers = new_drawing()
    {"lines": add_lines_mix, "shapes": add_shapes_mix}[mix](doc.modelspace(), rng, layers, count)
    doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 200000, sys.argv[3] if len(sys.argv) > 3 else "lines")
