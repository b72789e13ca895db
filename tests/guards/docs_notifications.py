#!/usr/bin/env python3
"""docs/architecture.md's notification table names every notification header.

The table lists each notification-name header (Classes/**/*Notifications.h,
the headers tests/guards/notification_texts.py reads) in a row of its own:

    | `Classes/<folder>/<Name>Notifications.h` | `namespace` | what its names carry |

Fails when a header on disk has no row, when a row names a header that is
not on disk, when a header has two rows, and when a row's namespace column
does not name exactly the namespaces the header declares its names in.
Prints one line for each find and exits with 1 when there is any (2 when
the document or its table is missing).

Usage: docs_notifications.py <source root>
"""

import pathlib
import re
import sys

from notification_texts import NAME_DECLARATION, header_namespaces, notification_headers, split_code

DOCUMENT = "docs/architecture.md"
ROW = re.compile(r"^\|\s*`(Classes/[^`|]*Notifications\.h)`\s*\|([^|]*)\|")


def declared_namespaces(header):
    """The namespaces the header declares platform::Name constants in."""
    code = split_code(header.read_text(encoding="utf-8"))[0]
    opened = header_namespaces(code)
    found = set()
    for m in NAME_DECLARATION.finditer(code):
        enclosing = [name for start, name in opened if start < m.start()]
        found.add(enclosing[-1] if enclosing else "")
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1]).resolve()
    document = root / DOCUMENT
    if not document.is_file():
        print(f"{DOCUMENT}: not found under {root}", file=sys.stderr)
        return 2
    rows = {}
    finds = []
    for number, line in enumerate(document.read_text(encoding="utf-8").splitlines(), 1):
        m = ROW.match(line)
        if not m:
            continue
        path = m.group(1)
        if path in rows:
            finds.append(f"{DOCUMENT}:{number}: {path} has a second row (the first is line {rows[path][0]})")
            continue
        rows[path] = (number, set(re.findall(r"`([^`]+)`", m.group(2))))
    if not rows:
        print(f"{DOCUMENT}: no row of the notification table found", file=sys.stderr)
        return 2

    headers = {header.relative_to(root).as_posix(): header for header in notification_headers(root)}
    for path in sorted(headers.keys() - rows.keys()):
        finds.append(f"{path}: a notification header that the table of {DOCUMENT} does not list")
    for path in sorted(rows.keys() - headers.keys()):
        finds.append(f"{DOCUMENT}:{rows[path][0]}: the table names {path}, which is not on disk")
    for path in sorted(rows.keys() & headers.keys()):
        number, named = rows[path]
        declared = declared_namespaces(headers[path])
        if named != declared:
            finds.append(f"{DOCUMENT}:{number}: {path} declares its names in "
                         f"{', '.join(sorted(declared)) or 'no namespace'}, the table says "
                         f"{', '.join(sorted(named)) or 'none'}")

    for find in finds:
        print(find)
    print(f"docs notifications: {len(headers)} headers, {len(rows)} rows, {len(finds)} finds")
    return 1 if finds else 0


if __name__ == "__main__":
    sys.exit(main())
