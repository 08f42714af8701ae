#!/usr/bin/env python3
"""Wraps a PNG image in a Windows icon file (.ico) that holds it as its one
image, as Windows Vista and later read icons.

    png-to-ico.py ICON.png ICON.ico
"""

import struct
import sys


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as file:
        png = file.read()
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        sys.exit(f"{source}: not a PNG image")
    width, height = struct.unpack(">II", png[16:24])
    if width > 256 or height > 256:
        sys.exit(f"{source}: {width}x{height} is larger than an icon holds")
    # The header (reserved, type 1 = icon, one image), then the image's
    # entry: its size (0 stands for 256), no palette, one plane, 32 bits per
    # pixel, the PNG's length and where it starts.
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
    with open(target, "wb") as file:
        file.write(header + entry + png)


if __name__ == "__main__":
    main()
