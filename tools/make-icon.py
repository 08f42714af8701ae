#!/usr/bin/env python3
"""Draws the application icon, src/ui/resources/varianza-icon.png.

A 32 x 32 picture in the classic 16-colour VGA palette: a grey classical
temple with its columns and pediment in the lower left, and at the right a
tall torch stand whose large red flame, with yellow tongues, reaches the top
edge. The pixels are the rows below, one character a pixel; '.' is
transparent, the way a 16-colour icon's mask leaves the desktop showing.

The PNG is indexed: entries 0-15 are the VGA colours in their usual order,
entry 16 is the transparent one. Standard library only, so that

    tools/make-icon.py

writes the same bytes on any machine (tools/make-icon.py OUT.png writes
elsewhere). The page's larger icons are the same pixels, each made a square
of SCALE pixels (the page's build draws them):

    tools/make-icon.py --scale 6 varianza-192.png
"""

import pathlib
import struct
import sys
import zlib

# The VGA palette in its usual order, with the letter each colour has below.
PALETTE = [
    ("K", (0, 0, 0)),  # black
    ("n", (0, 0, 128)),  # navy
    ("e", (0, 128, 0)),  # green
    ("t", (0, 128, 128)),  # teal
    ("m", (128, 0, 0)),  # maroon
    ("p", (128, 0, 128)),  # purple
    ("o", (128, 128, 0)),  # olive
    ("s", (192, 192, 192)),  # silver
    ("g", (128, 128, 128)),  # grey
    ("b", (0, 0, 255)),  # blue
    ("l", (0, 255, 0)),  # lime
    ("a", (0, 255, 255)),  # aqua
    ("R", (255, 0, 0)),  # red
    ("f", (255, 0, 255)),  # fuchsia
    ("Y", (255, 255, 0)),  # yellow
    ("W", (255, 255, 255)),  # white
]
TRANSPARENT = "."

PIXELS = """
..........................R.....
.........................RR....R
.........................RRR..RR
........................RRRR..RR
.....................R..RRYRR.Rm
.....................RR.RYYRRRRm
....................RRRRRYYRRRYR
...................RRYRRYYYRRYYm
...................RRYRRYYYRYYRm
...................RRYYRYYYYYYRm
....................RRYYYYYYYRm.
....................RRRYYYYYRRm.
...........KK.......mmRRRRRRRmm.
.........KKssKK.....KYoYoYoYoYK.
.......KKssssssKK....KoooooooK..
.....KKssssssssssKK...KoooooK...
...KKssssssssssssssKK..KoooK....
..KWWWWWWWWWWWWWWWWWWK..KoK.....
..KggggggggggggggggggK..KoK.....
..KKKKKKKKKKKKKKKKKKKK..KoK.....
..WsssgWsssgWsssgWsssg..KoK.....
...WsgKKWsgKKWsgKKWsg...KoK.....
...WsgKKWsgKKWsgKKWsg...KoK.....
...WsgKKWsgKKWsgKKWsg...KoK.....
...WsgKKWsgKKWsgKKWsg...KoK.....
...WsgKKWsgKKWsgKKWsg...KoK.....
...WsgKKWsgKKWsgKKWsg...KoK.....
..WsssgWsssgWsssgWsssg..KoK.....
.WWWWWWWWWWWWWWWWWWWWWg.KoK.....
WssssssssssssssssssssssKoooK....
WsssssssssssssssssssssgKoooooK..
gggggggggggggggggggggggKoooooK..
""".split()

SIZE = 32


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def encode(rows, scale=1):
    index = {letter: i for i, (letter, _) in enumerate(PALETTE)}
    index[TRANSPARENT] = len(PALETTE)
    raw = b"".join(b"\0" + bytes(index[c] for c in row for _ in range(scale)) for row in rows for _ in range(scale))
    palette = b"".join(bytes(rgb) for _, rgb in PALETTE) + b"\0\0\0"
    alpha = b"\xff" * len(PALETTE) + b"\0"
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE * scale, SIZE * scale, 8, 3, 0, 0, 0))
        + chunk(b"PLTE", palette)
        + chunk(b"tRNS", alpha)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def main():
    if len(PIXELS) != SIZE or any(len(row) != SIZE for row in PIXELS):
        sys.exit("make-icon: the picture must be 32 rows of 32 pixels")
    known = {letter for letter, _ in PALETTE} | {TRANSPARENT}
    for y, row in enumerate(PIXELS):
        for x, c in enumerate(row):
            if c not in known:
                sys.exit(f"make-icon: unknown colour {c!r} at ({x}, {y})")
    arguments = sys.argv[1:]
    scale = 1
    if arguments[:1] == ["--scale"]:
        scale = int(arguments[1])
        arguments = arguments[2:]
    if arguments:
        out = pathlib.Path(arguments[0])
    else:
        out = pathlib.Path(__file__).resolve().parent.parent / "src/ui/resources/varianza-icon.png"
    out.write_bytes(encode(PIXELS, scale))
    print(out)


if __name__ == "__main__":
    main()
