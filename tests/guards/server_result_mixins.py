#!/usr/bin/env python3
"""Screens hear the API client through replies, not as ZPServerResult.

ZPServerResult is the API client's receiver. The core (Classes/model,
Classes/networkRequest, Classes/xmppSession) implements it; everything else
passes a reply (ZPReply.h, TGBaseViewController::reply()) with the handler
of each request inline, instead of deriving from ZPServerResult and telling
the requests apart by path.

Scans the C++ sources of Classes/ outside the core, comments left out, for
a class or struct whose base list names ZPServerResult, with any access or
none. Allowed besides the core, by file and class:

  - OBSHanderTool.cpp's OBSHanderToolRelay: the upload relay, which keeps
    itself until its upload answered, so that an upload outlives the screen
    that started it.

Prints file:line for each find and exits with 1 when there is any (2 when
the core's ZPServerResult.h is not found).

Usage: server_result_mixins.py <source root>
"""

import pathlib
import re
import sys

from notification_texts import line_of, split_code

CORE = ("Classes/model/", "Classes/networkRequest/", "Classes/xmppSession/")
ALLOWED = {
    ("Classes/filesAndSharing/OBSHanderTool.cpp", "OBSHanderToolRelay"),
}
SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc"}

# A class head up to its body: the name, then the base list.
CLASS_HEAD = re.compile(
    r"\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_][\w:]*)(?:\s+final)?\s*:(?!:)\s*([^{;()]*)\{")
MIXIN = re.compile(r"(?:^|,)\s*(?:(?:public|protected|private|virtual)\s+)*(?:::)?ZPServerResult\s*(?:,|$)")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    if not (root / "Classes/networkRequest/ZPServerResult.h").is_file():
        print(f"server result mixins: no Classes/networkRequest/ZPServerResult.h under {root}")
        return 2
    finds = []
    sources = 0
    for path in sorted((root / "Classes").rglob("*")):
        relative = path.relative_to(root).as_posix()
        if path.suffix not in SUFFIXES or not path.is_file() or relative.startswith(CORE):
            continue
        sources += 1
        text = path.read_text(encoding="utf-8", errors="replace")
        if "ZPServerResult" not in text:
            continue
        code, _ = split_code(text)
        for m in CLASS_HEAD.finditer(code):
            if not MIXIN.search(" ".join(m.group(2).split())):
                continue
            if (relative, m.group(1)) in ALLOWED:
                continue
            finds.append(f"{relative}:{line_of(text, m.start())}: {m.group(1)} derives from ZPServerResult "
                         "(pass each request a reply with its handler instead: ZPReply.h, reply())")
    for find in finds:
        print(find)
    print(f"server result mixins: {sources} sources outside the core scanned, {len(finds)} finds")
    return 1 if finds else 0


if __name__ == "__main__":
    sys.exit(main())
