#!/usr/bin/env python3
"""No file of Classes/ outside Classes/appShell/ includes an app shell header.

Includes point one way, appShell -> screens and widgets -> floor -> core
(docs/architecture.md, The app's libraries): screens reach the app delegate through
the floor's hooks and sources, never through its headers. The app shell's
headers are the header files in Classes/appShell/; an include is matched by
the file name it names, whatever folder it spells. tests/ and app/ stand
above the shell and are not scanned. Prints file:line for each find and
exits with 1 when there is any (2 when Classes/appShell/ holds no header).

Usage: shell_includes.py <source root>
"""

import pathlib
import re
import sys

from notification_texts import line_of, split_code

HEADER_SUFFIXES = {".h", ".hpp"}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^">\n]+)[">]', re.M)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1]).resolve()
    classes = root / "Classes"
    shell = classes / "appShell"
    shell_headers = {path.name for path in shell.rglob("*") if path.is_file() and path.suffix in HEADER_SUFFIXES}
    if not shell_headers:
        print(f"no header found in {shell}", file=sys.stderr)
        return 2
    finds = []
    for path in sorted(classes.rglob("*")):
        if not path.is_file() or path.suffix not in SOURCE_SUFFIXES or shell in path.parents:
            continue
        text = split_code(path.read_text(encoding="utf-8", errors="replace"))[0]
        for match in INCLUDE.finditer(text):
            name = match.group(1).strip().rsplit("/", 1)[-1]
            if name in shell_headers:
                line = line_of(text, match.start())
                finds.append(f"{path.relative_to(root)}:{line}: includes the app shell's {name}")
    for find in finds:
        print(find)
    if finds:
        print(f"{len(finds)} include(s) of an app shell header outside Classes/appShell/; "
              "reach the app delegate through AppDelegateHooks or AppDelegateState", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
