#!/usr/bin/env python3
"""Generates the built-in pseudo-colour palettes of common/image from their anchor tables.

Each palette has 256 entries; between two anchors every component runs on the straight line
between the anchor values, rounded half up. Writes common/image/palettes/<file>.json and the
resource list common/image/palettes.qrc. Run it again only when an anchor table changes:

    python3 scripts/make-palettes.py
"""
import json
import math
import os
import sys

# (name, resource file, anchors as index: (R, G, B)); the order is the order of the palette list.
PALETTES = [
    ("Coomassie", "coomassie", {0: (254, 254, 254), 254: (0, 118, 250), 255: (0, 118, 250)}),
    ("EtBr", "etbr", {0: (0, 0, 0), 5: (5, 0, 0), 18: (24, 3, 0), 178: (253, 39, 9), 179: (255, 40, 10),
                      253: (255, 124, 60), 255: (255, 126, 62)}),
    ("False Color", "false-color", {0: (69, 95, 158), 1: (69, 95, 158), 2: (79, 94, 154), 3: (84, 94, 152),
                                    33: (240, 80, 96), 68: (16, 96, 64), 94: (112, 240, 108), 122: (16, 80, 32),
                                    152: (112, 160, 240), 186: (96, 0, 0), 254: (208, 96, 0), 255: (208, 96, 0)}),
    ("Flamingo", "flamingo", {0: (0, 0, 0), 4: (2, 2, 0), 253: (197, 197, 0), 255: (199, 199, 0)}),
    ("Gold-Silver", "gold-silver", {0: (173, 181, 175), 3: (176, 184, 178), 4: (178, 185, 180), 46: (255, 255, 255),
                                    92: (0, 0, 0), 128: (124, 147, 201), 192: (255, 209, 86), 194: (254, 211, 80),
                                    205: (252, 226, 53), 217: (255, 201, 73), 230: (0, 0, 0), 253: (166, 168, 225),
                                    254: (180, 183, 245), 255: (180, 183, 245)}),
    ("Pseudo", "pseudo", {0: (251, 0, 255), 1: (251, 0, 255), 3: (241, 0, 255), 76: (0, 0, 255), 127: (0, 255, 255),
                          165: (0, 255, 0), 166: (6, 254, 0), 203: (240, 230, 0), 254: (255, 0, 0),
                          255: (255, 0, 0)}),
    ("Silver", "silver", {0: (229, 228, 227), 1: (229, 228, 227), 4: (225, 222, 218), 5: (224, 220, 216),
                          101: (140, 70, 0), 104: (137, 68, 0), 254: (33, 0, 0), 255: (33, 0, 0)}),
    ("Spectrum", "rainbow", {0: (0, 0, 0), 1: (0, 0, 0), 64: (0, 0, 255), 128: (0, 255, 255), 192: (255, 255, 0),
                              253: (255, 11, 0), 254: (255, 3, 0), 255: (255, 3, 0)}),
    ("Stain Free", "stain-free", {0: (0, 0, 1), 255: (0, 200, 255)}),
    ("SYBR Gree", "sybr-gree", {0: (0, 0, 0), 43: (0, 42, 2), 255: (0, 254, 17)}),
    ("SYPRO Ruby", "sypro-ruby", {0: (0, 0, 0), 6: (3, 0, 0), 70: (48, 3, 0), 192: (133, 11, 0), 253: (214, 77, 0),
                                  255: (216, 79, 0)}),
]


def entries(anchors):
    keys = sorted(anchors)
    if keys[0] != 0 or keys[-1] != 255:
        raise ValueError("anchors must start at 0 and end at 255")
    out = []
    for i in range(256):
        hi = next(k for k in keys if k >= i)
        lo = max(k for k in keys if k <= i)
        if hi == lo:
            rgb = anchors[lo]
        else:
            t = (i - lo) / (hi - lo)
            rgb = tuple(int(math.floor(a + (b - a) * t + 0.5)) for a, b in zip(anchors[lo], anchors[hi]))
        out.append({"B": rgb[2], "G": rgb[1], "R": rgb[0]})
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    image_dir = os.path.join(root, "common", "image")
    out_dir = os.path.join(image_dir, "palettes")
    os.makedirs(out_dir, exist_ok=True)
    files = []
    for name, stem, anchors in PALETTES:
        text = json.dumps({"name": name, "rgbList": entries(anchors)}, separators=(",", ":"), sort_keys=True)
        path = os.path.join(out_dir, stem + ".json")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text + "\n")
        files.append("palettes/" + stem + ".json")
    with open(os.path.join(image_dir, "palettes.qrc"), "w", encoding="utf-8", newline="\n") as f:
        f.write("<RCC>\n  <qresource prefix=\"/nivo\">\n")
        for rel in files:
            f.write("    <file>" + rel + "</file>\n")
        f.write("  </qresource>\n</RCC>\n")
    print("wrote %d palettes to %s" % (len(files), out_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
