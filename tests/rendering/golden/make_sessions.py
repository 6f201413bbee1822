#!/usr/bin/env python3
"""Writes the session files of the rendering goldens (*.corvane-board.json in this folder).

The PNGs beside them are made from these files by regenerate.sh, through corvane-devtool render.
Run this only to change the boards themselves: python3 make_sessions.py
"""

import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BASE_MS = 1735725600000  # 2025-01-01T10:00:00Z


def when(ms):
    seconds, millis = divmod(BASE_MS + ms, 1000)
    import datetime
    t = datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc)
    return t.strftime("%Y-%m-%dT%H:%M:%S") + ".%03dZ" % millis


def style(color, thickness, kind="pressurePen", opacity=1.0, start_taper=0.0, end_taper=0.0,
          velocity_opacity=0.0, aspect=1.0, rotation=0.0, hardness=1.0, grain=0.0):
    return {
        "argb_color": color, "thickness": float(thickness), "opacity": float(opacity),
        "brush_preset_id": None, "brush_kind": kind, "start_taper": float(start_taper),
        "end_taper": float(end_taper), "velocity_opacity": float(velocity_opacity),
        "footprint_aspect_ratio": float(aspect), "rotation_degrees": float(rotation),
        "hardness": float(hardness), "grain": float(grain),
    }


def sample(x, y, ms, pressure=None):
    return {
        "x": float(round(x, 3)), "y": float(round(y, 3)), "timestamp": when(ms),
        "pressure": float(pressure if pressure is not None else 1.0),
        "pressure_available": pressure is not None,
        "device_kind": "pen" if pressure is not None else "mouse",
        "tilt_x": None, "tilt_y": None, "azimuth": None,
    }


def item(index, tool, item_style, kind, **fields):
    out = {"id": "item-%d" % index, "created_at": when(0), "tool": tool, "style": item_style,
           "opacity": float(fields.pop("opacity", 1.0)), "type": kind}
    out.update(fields)
    return out


def wave(y0, step_ms):
    return [sample(20 + i * 7, y0 + 22 * math.sin(i * 0.28), i * step_ms) for i in range(41)]


def curl(cx, cy, step_ms):
    points = []
    for i in range(48):
        a = i * 0.21
        r = 10 + i * 0.55
        points.append(sample(cx + r * math.cos(a) + i * 2.2, cy + r * math.sin(a), i * step_ms))
    return points


def pressed(y0):
    n = 36
    return [sample(24 + i * 8, y0 + 6 * math.sin(i * 0.4), i * 12,
                   pressure=0.2 + 0.8 * math.sin(math.pi * i / (n - 1))) for i in range(n)]


def session(background, items):
    return {"schema_version": 1, "background_mode": background, "current_tool": "pen",
            "items": items}


BRUSHES = {
    "pressurePen": dict(thickness=4),
    "brushPen": dict(thickness=16, start_taper=0.18, end_taper=0.22, velocity_opacity=0.18,
                     hardness=0.7),
    "calligraphyPen": dict(thickness=18, opacity=0.9, start_taper=0.08, end_taper=0.12,
                           velocity_opacity=0.12, aspect=3.2, rotation=38.0, hardness=0.78),
    "marker": dict(thickness=28, opacity=0.65, aspect=1.25, hardness=0.65),
    "pencil": dict(thickness=8, opacity=0.7, velocity_opacity=0.24, hardness=0.38, grain=0.55),
    "inkBrush": dict(thickness=24, opacity=0.86, start_taper=0.16, end_taper=0.25,
                     velocity_opacity=0.32, aspect=1.45, hardness=0.52, grain=0.25),
    "dryBrush": dict(thickness=22, opacity=0.72, start_taper=0.2, end_taper=0.3,
                     velocity_opacity=0.36, aspect=1.5, hardness=0.36, grain=0.82),
}


def brush_session(kind, parameters):
    strokes = [
        (0xFF1E3A8A, wave(40, 8)),
        (0xFFB91C1C, curl(70, 120, 20)),
        (0xFF047857, pressed(150)),
        (0xFF7C3AED, [sample(300, 150, 0)]),
    ]
    items = [item(i, "pen", style(color, kind=kind, **parameters), "stroke", samples=samples)
             for i, (color, samples) in enumerate(strokes)]
    return session("whiteboard", items)


def point(x, y):
    return {"x": float(x), "y": float(y)}


def shapes_session():
    ink = style(0xFF0F172A, 4)
    thick = style(0xFFDC2626, 9)
    high = style(0xFFFACC15, 14)
    items = [
        item(0, "line", ink, "shape", shape_kind="line", start=point(20, 20), end=point(140, 70)),
        item(1, "arrow", ink, "shape", shape_kind="arrow", start=point(20, 100), end=point(140, 150)),
        item(2, "arrow", thick, "shape", shape_kind="arrow", start=point(170, 170), end=point(300, 110)),
        item(3, "arrow", thick, "shape", shape_kind="arrow", start=point(40, 180), end=point(40, 180)),
        item(4, "rectangle", ink, "shape", shape_kind="rectangle", start=point(300, 90), end=point(170, 20)),
        item(5, "ellipse", thick, "shape", shape_kind="ellipse", start=point(190, 30), end=point(290, 80)),
        item(6, "highlighter", high, "shape", shape_kind="line", start=point(10, 125), end=point(310, 125)),
    ]
    return session("whiteboard", items)


def text_session():
    items = [
        item(0, "text", style(0xFFF8FAFC, 4), "text_annotation", anchor=point(16, 12),
             text="Corvane Board", font_size=28.0),
        item(1, "text", style(0xFF38BDF8, 4), "text_annotation", anchor=point(16, 56),
             text="two lines\nof notes", font_size=18.0),
        item(2, "text", style(0xFFFACC15, 4, opacity=0.5), "text_annotation", anchor=point(180, 60),
             text="half", font_size=24.0),
        item(3, "text", style(0xFFF8FAFC, 4), "text_annotation", anchor=point(180, 110),
             text="", font_size=24.0),
    ]
    return session("blackboard", items)


def markers_session():
    items = [
        item(0, "numberedMarker", style(0xFFFFD84D, 4), "numbered_marker", center=point(40, 40),
             number=1, radius=16.0),
        item(1, "numberedMarker", style(0xFF2563EB, 4), "numbered_marker", center=point(100, 40),
             number=2, radius=16.0),
        item(2, "numberedMarker", style(0xFFFF2D2D, 4), "numbered_marker", center=point(160, 40),
             number=3, radius=16.0, opacity=0.5),
        item(3, "numberedMarker", style(0xFF16A34A, 2), "numbered_marker", center=point(40, 100),
             number=12, radius=10.0),
        item(4, "numberedMarker", style(0xFF0F172A, 12), "numbered_marker", center=point(120, 100),
             number=128, radius=26.0),
    ]
    return session("transparent", items)


def write(name, content):
    with open(os.path.join(HERE, name + ".corvane-board.json"), "w", encoding="utf-8") as out:
        json.dump(content, out, indent=2)
        out.write("\n")


def main():
    for kind, parameters in BRUSHES.items():
        write("brush-" + kind, brush_session(kind, parameters))
    write("shapes", shapes_session())
    write("text", text_session())
    write("markers", markers_session())


if __name__ == "__main__":
    main()
