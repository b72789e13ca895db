#!/usr/bin/env python3
"""No file of Classes/ but the style headers writes a house colour as hex.

The house colours are named in Classes/screenBase/ZPHouseStyle.h, and the
colours a family of screens shares among its own files in that family's
style header (Classes/wallet/ZPWalletStyle.h, Classes/friendBlog/
ZPFeedStyle.h, Classes/callsAndLive/ZPLiveStyle.h, each where it is
present). A style header gives a colour as `kName{R / 255.0, G / 255.0,
B / 255.0, A}`; a house value written as hex (0xRRGGBB, "#RRGGBB",
"RRGGBB" in a string, any case) anywhere else in Classes/, or a family's
value so written anywhere else in that family's folder, is a find: use
the name. Comments are not scanned. Prints file:line for each find and exits with 1 when there is
any (2 when a style header is missing or names no colour).

Usage: house_colours.py <source root>
"""

import pathlib
import re
import sys

from notification_texts import line_of, split_code

HOUSE_STYLE = "Classes/screenBase/ZPHouseStyle.h"
FAMILY_STYLES = (
    "Classes/wallet/ZPWalletStyle.h",
    "Classes/friendBlog/ZPFeedStyle.h",
    "Classes/callsAndLive/ZPLiveStyle.h",
)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc"}
NAMED_COLOUR = re.compile(
    r'\b(k\w+)\s*\{\s*(\d+)\s*/\s*255\.0\s*,\s*(\d+)\s*/\s*255\.0\s*,\s*(\d+)\s*/\s*255\.0\s*,')
HEX_LITERAL = re.compile(r'(?:\b0[xX]|#|(?<=")|(?<=\'))([0-9A-Fa-f]{6})(?![0-9A-Fa-f])')


def named_colours(path):
    """{"RRGGBB": name} of the colours a style header names."""
    colours = {}
    for match in NAMED_COLOUR.finditer(split_code(path.read_text(encoding="utf-8"))[0]):
        red, green, blue = (int(match.group(i)) for i in (2, 3, 4))
        colours.setdefault(f"{red:02X}{green:02X}{blue:02X}", match.group(1))
    return colours


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1]).resolve()
    classes = root / "Classes"
    styles = [root / HOUSE_STYLE] + [root / name for name in FAMILY_STYLES if (root / name).is_file()]
    # (folder, {"RRGGBB": "Style::kName"}) per style header, the house first.
    scopes = []
    for style in styles:
        if not style.is_file():
            print(f"style header {style} not found", file=sys.stderr)
            return 2
        named = named_colours(style)
        if not named:
            print(f"{style} names no colour", file=sys.stderr)
            return 2
        folder = classes if style == styles[0] else style.parent
        scopes.append((folder, {value: f"{style.stem}::{name}" for value, name in named.items()}))
    finds = []
    for path in sorted(classes.rglob("*")):
        if not path.is_file() or path.suffix not in SOURCE_SUFFIXES or path in styles:
            continue
        colours = {}
        for folder, named in scopes:
            if folder == classes or folder in path.parents:
                for value, name in named.items():
                    colours.setdefault(value, name)
        text = split_code(path.read_text(encoding="utf-8", errors="replace"))[0]
        for match in HEX_LITERAL.finditer(text):
            name = colours.get(match.group(1).upper())
            if name:
                line = line_of(text, match.start())
                finds.append(f"{path.relative_to(root)}:{line}: {match.group(0)} is {name}")
    for find in finds:
        print(find)
    if finds:
        print(f"{len(finds)} house colour(s) written as hex outside the style headers; use the style's name",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
