#!/usr/bin/env python3
"""Draws the shop's small pictures into assets/ (no dependencies beyond the standard library).

  assets/Icons/Weapons/<name>.png        256 x 128, a side view of each weapon of assets/weapons.json
  assets/Icons/Weapons/<name>Vector.png  128 x 64, the same in white (the HUD weapon button)
  assets/Icons/Vehicles/Car_<n>.png      256 x 128, a side view of each car of CARS below
  assets/Icons/Items/MedicalKit.png      256 x 128, the medicine kit
  assets/Icons/Shop/IconParametrsWeapon.png, IconParametrsVehicle.png   48 x 150, the figures' pictograms

Run from anywhere: python3 tools/icons/make_shop_icons.py [repository root]. The pictures are
checked in; run it again after changing the catalogues.
"""
import json
import os
import struct
import sys
import zlib


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def rect(self, x0, y0, x1, y1, rgba):
        x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.put(x, y, rgba)

    def circle(self, cx, cy, r, rgba):
        for y in range(max(0, int(cy - r)), min(self.h, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(self.w, int(cx + r) + 1)):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, rgba)

    def put(self, x, y, rgba):
        i = (y * self.w + x) * 4
        self.px[i:i + 4] = bytes(rgba)

    def outlined(self, shapes, fill, edge, width=2):
        """Draws every shape grown by `width` in the edge colour, then the shapes in the fill."""
        for kind, a in shapes:
            if kind == "r":
                self.rect(a[0] - width, a[1] - width, a[2] + width, a[3] + width, edge)
            else:
                self.circle(a[0], a[1], a[2] + width, edge)
        for kind, a in shapes:
            if kind == "r":
                self.rect(*a, fill)
            else:
                self.circle(*a, fill)

    def png(self, path):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 4:(y + 1) * self.w * 4]) for y in range(self.h))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


# The cars of game/content/car_templates.cpp (CarModels): id, length and height in metres, paint.
# Keep in step with that table.
CARS = [
    (1, 3.8, 1.35, (0.80, 0.20, 0.15)),
    (2, 4.5, 1.45, (0.20, 0.35, 0.75)),
    (3, 5.1, 1.80, (0.35, 0.40, 0.30)),
    (4, 4.4, 1.15, (0.95, 0.75, 0.10)),
]


def lighten(color, amount=0.45):
    return [min(255, int((c + (1 - c) * amount) * 255)) for c in color] + [255]


def darken(color, amount=0.5):
    return [int(c * amount * 255) for c in color] + [255]


def weapon_shapes(spec, scale=1.0):
    """Rectangles of a side view, muzzle to the right, in a 256 x 128 frame (scaled)."""
    kind = spec["type"]
    length = float(spec.get("length", 0.3))
    two_handed = bool(spec.get("two_handed", False))
    px = min(230.0, 70 + length * 150)  # barrel length in pixels
    x0 = (256 - px) / 2
    x1 = x0 + px
    cy = 52
    s = []
    if kind == "Bazuka":
        s.append(("r", (x0, cy - 13, x1, cy + 13)))                # the tube
        s.append(("r", (x1 - 16, cy - 17, x1, cy + 17)))           # the muzzle flare
        s.append(("r", (x0 + px * 0.45, cy + 13, x0 + px * 0.45 + 14, cy + 40)))  # grip
        s.append(("r", (x0 + px * 0.3, cy - 24, x0 + px * 0.3 + 26, cy - 13)))    # sight
    else:
        thick = 14 if two_handed else 18
        body_start = x0 + (px * 0.3 if two_handed else 0)
        s.append(("r", (body_start, cy - thick / 2, x1, cy + thick / 2)))  # receiver and barrel
        grip_x = body_start + (px * 0.12 if two_handed else 6)
        s.append(("r", (grip_x, cy + thick / 2 - 2, grip_x + 16, cy + thick / 2 + 34)))  # grip
        if two_handed:
            s.append(("r", (x0, cy - 6, body_start + 4, cy + 14)))   # stock
        if kind in ("TommyGun", "MachineGun"):
            mag_x = body_start + px * 0.25
            s.append(("r", (mag_x, cy + thick / 2 - 2, mag_x + 14, cy + thick / 2 + 30)))  # magazine
        if kind == "Shotgun":
            s.append(("r", (x0 + px * 0.55, cy + thick / 2 - 1, x0 + px * 0.8, cy + thick / 2 + 8)))  # pump
        if kind == "Pistol":
            s.append(("r", (x1 - 10, cy - thick / 2 - 4, x1 - 4, cy - thick / 2)))  # front sight
    out = []
    for k, a in s:
        out.append((k, tuple(v * scale for v in a)))
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    assets = os.path.join(root, "assets")
    with open(os.path.join(assets, "weapons.json")) as f:
        weapons = json.load(f)["weapons"]
    for spec in weapons:
        color = spec.get("color", [0.15, 0.15, 0.16])
        icon = Canvas(256, 128)
        icon.outlined(weapon_shapes(spec), lighten(color), darken(color, 0.35), 3)
        icon.png(os.path.join(assets, spec["icon"] + ".png"))
        vector = Canvas(128, 64)
        vector.outlined(weapon_shapes(spec, 0.5), [255, 255, 255, 255], [40, 40, 40, 255], 1)
        vector.png(os.path.join(assets, spec["icon"] + "Vector.png"))

    for n, length, height, color in CARS:
        icon = Canvas(256, 128)
        body_len = 120 + (length - 3.8) * 60  # pixels
        x0, x1 = 128 - body_len / 2, 128 + body_len / 2
        roof = 88 - 26 - height * 22
        shapes = [("r", (x0, 56, x1, 90)), ("r", (x0 + body_len * 0.25, roof, x1 - body_len * 0.25, 58)),
                  ("c", (x0 + body_len * 0.2, 92, 15)), ("c", (x1 - body_len * 0.2, 92, 15))]
        icon.outlined(shapes, lighten(color, 0.2), darken(color, 0.3), 3)
        icon.rect(x0 + body_len * 0.29, roof + 5, x1 - body_len * 0.29, 54, [170, 210, 235, 255])  # windows
        icon.circle(x0 + body_len * 0.2, 92, 6, [200, 200, 200, 255])
        icon.circle(x1 - body_len * 0.2, 92, 6, [200, 200, 200, 255])
        icon.png(os.path.join(assets, "Icons", "Vehicles", "Car_%d.png" % n))

    kit = Canvas(256, 128)
    kit.outlined([("r", (68, 26, 188, 112)), ("r", (108, 14, 148, 28))], [205, 30, 30, 255], [90, 10, 10, 255], 3)
    kit.rect(118, 44, 138, 96, [245, 245, 245, 255])
    kit.rect(102, 60, 154, 80, [245, 245, 245, 255])
    kit.png(os.path.join(assets, "Icons", "Items", "MedicalKit.png"))

    white, grey = [240, 240, 240, 255], [60, 60, 60, 255]
    figures = Canvas(48, 150)  # damage (a bullet), magazine (a box of rounds), rate (a clock)
    figures.outlined([("r", (18, 8, 30, 34)), ("c", (24, 10, 6))], white, grey, 1)
    figures.outlined([("r", (12, 56, 36, 86))], white, grey, 1)
    figures.outlined([("c", (24, 124, 13))], white, grey, 1)
    figures.rect(23, 114, 26, 125, grey)
    figures.rect(23, 123, 32, 126, grey)
    figures.png(os.path.join(assets, "Icons", "Shop", "IconParametrsWeapon.png"))
    figures = Canvas(48, 150)  # power (a piston), acceleration (an arrow), armour (a shield)
    figures.outlined([("r", (14, 10, 34, 26)), ("r", (21, 26, 27, 38))], white, grey, 1)
    figures.outlined([("r", (10, 66, 30, 76)), ("r", (30, 60, 38, 82))], white, grey, 1)
    figures.outlined([("r", (12, 108, 36, 126)), ("c", (24, 126, 12))], white, grey, 1)
    figures.png(os.path.join(assets, "Icons", "Shop", "IconParametrsVehicle.png"))


if __name__ == "__main__":
    main()
