#!/usr/bin/env python3
"""Cuts the game's two fonts down to the characters a player can see in the browser build.

    scripts/web/subset-fonts.py FONT_DIR OUT_DIR

Keeps every character of the game's own texts (the non-ASCII characters of src/ and assets/, written
as they are or as \\xHH / \\uXXXX escapes in C++ strings) and, for the texts that come from outside
(player names, a leaderboard's rows), the scripts of Europe: Latin, Greek and Cyrillic, with the
general punctuation, currency, arrow, mathematical and geometric signs. Names in other scripts show
the font's empty box, as they do with the whole font, which has no CJK either. Hinting and kerning
stay, so the text looks as it does on the desktop.
"""
import pathlib
import re
import subprocess
import sys

FONTS = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")
RANGES = (
    (0x0020, 0x007E),  # Basic Latin
    (0x00A0, 0x024F),  # Latin-1 Supplement, Latin Extended-A and -B
    (0x0370, 0x03FF),  # Greek
    (0x0400, 0x04FF),  # Cyrillic
    (0x1E00, 0x1EFF),  # Latin Extended Additional (Vietnamese and others)
    (0x2000, 0x206F),  # General Punctuation (dashes, quotes, ellipsis, narrow no-break space)
    (0x20A0, 0x20CF),  # Currency
    (0x2190, 0x21FF),  # Arrows
    (0x2200, 0x22FF),  # Mathematical operators
    (0x25A0, 0x25FF),  # Geometric shapes
    (0xFFFD, 0xFFFD),  # the replacement character (shown for broken UTF-8)
)
ESCAPES = re.compile(rb"((?:\\x[0-9A-Fa-f]{2})+)|\\u([0-9A-Fa-f]{4})")


def characters_in(path):
    data = path.read_bytes()
    found = {ord(c) for c in data.decode("utf-8", errors="ignore") if ord(c) > 0x7E}
    for run, code in ESCAPES.findall(data):
        if code:
            found.add(int(code, 16))
        else:
            text = bytes(int(h, 16) for h in re.findall(rb"[0-9A-Fa-f]{2}", run)).decode("utf-8", errors="ignore")
            found.update(ord(c) for c in text if ord(c) > 0x7E)
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: subset-fonts.py FONT_DIR OUT_DIR")
    font_dir, out_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    root = pathlib.Path(__file__).resolve().parents[2]
    codes = set()
    for low, high in RANGES:
        codes.update(range(low, high + 1))
    for folder, patterns in (("src", ("*.cpp", "*.h")), ("assets", ("*.json",))):
        for pattern in patterns:
            for path in (root / folder).rglob(pattern):
                codes |= characters_in(path)
    unicodes = ",".join(f"U+{c:04X}" for c in sorted(codes))
    out_dir.mkdir(parents=True, exist_ok=True)
    for name in FONTS:
        out = out_dir / name
        subprocess.run(["pyftsubset", str(font_dir / name), f"--unicodes={unicodes}", "--drop-tables+=FFTM",
                        f"--output-file={out}.part"], check=True)
        pathlib.Path(f"{out}.part").replace(out)


if __name__ == "__main__":
    main()
