#!/usr/bin/env python3
"""No file of Classes/ but the style headers writes a house colour by value.

The house colours are named in Classes/utilities/ZPHouseStyle.h, and the
colours a family of screens shares among its own files in that family's
style header (Classes/wallet/ZPWalletStyle.h for the wallet's folder;
Classes/utilities/ZPFeedStyle.h for the feed's, in the core because the
feed's reply records lay out with it; Classes/callsAndLive/ZPLiveStyle.h,
each where it is present). A style header gives a colour as `kName{R / 255.0, G / 255.0,
B / 255.0, A}`; a house value written anywhere else in Classes/, or a
family's value anywhere else in that family's folder, is a find: use the
name. A value is written
  - as hex: 0xRRGGBB, "#RRGGBB", "RRGGBB" in a string, any case;
  - in decimal, as a colour made of its three components over 255
    (`N / 255.0`, also `N.0 / 255`, `255.`, `255.0f`) with any alpha: in
    Color::rgba(...), in Color{...}, in a Color declared with braces
    (`platform::Color kName{...}`, `Color c = {...}`), and a grey as
    Color::white(N / 255.0);
  - as the three numbers passed to a helper of the file's own that makes a
    Color of three ints over 255 (`Color rgb(int r, int g, int b) { return
    Color::rgba(r / 255.0, g / 255.0, b / 255.0); }`, then `rgb(239, 60,
    52)`).
Only an exact match of a named value is a find. Comments are not scanned.
Prints file:line for each find and exits with 1 when there is any (2 when a
style header is missing or names no colour).

Usage: house_colours.py <source root>
"""

import pathlib
import re
import sys

from notification_texts import line_of, split_code

HOUSE_STYLE = "Classes/utilities/ZPHouseStyle.h"
# (style header, the family's folder) of each family.
FAMILY_STYLES = (
    ("Classes/wallet/ZPWalletStyle.h", "Classes/wallet"),
    ("Classes/utilities/ZPFeedStyle.h", "Classes/friendBlog"),
    ("Classes/callsAndLive/ZPLiveStyle.h", "Classes/callsAndLive"),
)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc"}
NAMED_COLOUR = re.compile(
    r'\b(k\w+)\s*\{\s*(\d+)\s*/\s*255\.0\s*,\s*(\d+)\s*/\s*255\.0\s*,\s*(\d+)\s*/\s*255\.0\s*,')
HEX_LITERAL = re.compile(r'(?:\b0[xX]|#|(?<=")|(?<=\'))([0-9A-Fa-f]{6})(?![0-9A-Fa-f])')
# One component over 255 as a double or float: "239 / 255.0", "239.0/255".
_OVER_255 = r'(\d+)(?:\.0*)?\s*/\s*255(?:\.0*)?[fF]?'
_TRIPLE = _OVER_255 + r'\s*,\s*' + _OVER_255 + r'\s*,\s*' + _OVER_255 + r'\s*(?:,[^,(){};]*)?'
# Where three components make a colour: Color::rgba(...), Color{...} or
# Color(...), a Color declared with braces.
DECIMAL_COLOUR = re.compile(
    r'(?:\bColor\s*::\s*rgba\s*\(|\bColor\s*[({]|\bColor\s+(?:const\s+)?\w+\s*(?:=\s*)?\{)\s*' + _TRIPLE + r'[)}]')
DECIMAL_GREY = re.compile(r'\bColor\s*::\s*white\s*\(\s*' + _OVER_255 + r'\s*(?:,[^,(){};]*)?\)')
# A file's own helper that makes a colour of three ints over 255.
RGB_HELPER = re.compile(
    r'\bColor\s+(\w+)\s*\(\s*int\s+(\w+)\s*,\s*int\s+(\w+)\s*,\s*int\s+(\w+)\s*\)\s*\{\s*return\s+'
    r'(?:platform\s*::\s*)?Color\s*::\s*rgba\s*\(\s*\2\s*/\s*255(?:\.0*)?\s*,\s*\3\s*/\s*255(?:\.0*)?\s*,'
    r'\s*\4\s*/\s*255(?:\.0*)?\s*[,)]')


def named_colours(path):
    """{"RRGGBB": name} of the colours a style header names."""
    colours = {}
    for match in NAMED_COLOUR.finditer(split_code(path.read_text(encoding="utf-8"))[0]):
        red, green, blue = (int(match.group(i)) for i in (2, 3, 4))
        colours.setdefault(f"{red:02X}{green:02X}{blue:02X}", match.group(1))
    return colours


def hex_values(text):
    """(offset, "RRGGBB", as written) of each hex value in the code."""
    for match in HEX_LITERAL.finditer(text):
        yield match.start(), match.group(1).upper(), match.group(0)


def decimal_values(text):
    """(offset, "RRGGBB", as written) of each colour the code makes of
    decimal components."""
    def written(match):
        return " ".join(match.group(0).split())

    for match in DECIMAL_COLOUR.finditer(text):
        red, green, blue = (int(match.group(i)) for i in (1, 2, 3))
        if max(red, green, blue) <= 255:
            yield match.start(), f"{red:02X}{green:02X}{blue:02X}", written(match)
    for match in DECIMAL_GREY.finditer(text):
        grey = int(match.group(1))
        if grey <= 255:
            yield match.start(), f"{grey:02X}" * 3, written(match)
    for helper in RGB_HELPER.finditer(text):
        call = re.compile(r'(?<![\w.:>])' + helper.group(1) + r'\s*\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)')
        for match in call.finditer(text):
            red, green, blue = (int(match.group(i)) for i in (1, 2, 3))
            if max(red, green, blue) <= 255:
                yield match.start(), f"{red:02X}{green:02X}{blue:02X}", written(match)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1]).resolve()
    classes = root / "Classes"
    families = {root / name: root / folder for name, folder in FAMILY_STYLES if (root / name).is_file()}
    styles = [root / HOUSE_STYLE] + list(families)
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
        folder = classes if style == styles[0] else families[style]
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
        found = []
        for offset, value, as_written in [*hex_values(text), *decimal_values(text)]:
            name = colours.get(value)
            if name:
                found.append((offset, f"{path.relative_to(root)}:{line_of(text, offset)}: {as_written} is {name}"))
        finds.extend(find for _, find in sorted(found))
    for find in finds:
        print(find)
    if finds:
        print(f"{len(finds)} house colour(s) written by value outside the style headers; use the style's name",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
