#!/usr/bin/env python3
"""Every notification text lives in its subsystem's notifications header.

Reads the names that the headers Classes/**/*Notifications.h declare
(`inline constexpr platform::Name<Payload> kName{"text"};`) and scans the
sources of Classes/, tests/ and app/ (C++ code, comments left out) for:

  - one of those texts as a string literal outside the headers;
  - a post or observation whose name is a string literal: .post("..."),
    ->post("..."), platform::post("..."),
    addObserver("..."), addObserver(owner, "..."), qv_addObserver("..."),
    observe("..."), removeObserver(owner, "..."), observerCount("..."),
    NotificationRecorder("..."), countPosts("...");
  - a platform::Name declared with its text outside the headers, or a
    constant named k...Notification (or ...Notifaction,
    ...Notif) given a text there;
  - a string in a header that is not the text of a platform::Name.

tests/Platform is left out: the platform's own tests exercise the
notification centre with names of their own. Prints file:line for each find
and exits with 1 when there is any (2 when no header declares a name).

Usage: notification_texts.py <source root>
"""

import pathlib
import re
import sys

SCANNED = ("Classes", "tests", "app")
EXEMPT = ("tests/Platform/",)
SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc"}

NAME_DECLARATION = re.compile(r'\bName<[^;{}()"]*>\s+(k\w+)\s*\{\s*"((?:[^"\\]|\\.)*)"\s*\}')
LITERAL_NAME_CALL = re.compile(
    r'(?:(?:\.|->|::)(post)|\b(addObserver|qv_addObserver|observe|removeObserver|observerCount|'
    r'NotificationRecorder|countPosts))'
    r'\s*[({]\s*(?:[A-Za-z_][\w:.>-]*(?:\(\))?\s*,\s*)?"')
TEXT_CONSTANT = re.compile(r'\bk\w*(?:Notification|Notifaction|Notif)\s*(?:=|\{)\s*"')
# Words without which a pattern cannot match: a file lacking them all is not
# searched with it (the searches are most of the guard's time).
CALL_WORDS = ("post", "addObserver", "observe", "removeObserver", "observerCount", "NotificationRecorder",
              "countPosts")


# Comments, raw string literals, string literals and character literals, in
# the order the scanner meets them (an unterminated literal ends at its line).
TOKEN = re.compile(
    r'//[^\n]*'
    r'|/\*.*?(?:\*/|\Z)'
    r'|(?<![A-Za-z0-9_])R"(?P<delimiter>[^(]*)\((?P<raw>.*?)(?:\)(?P=delimiter)"|\Z)'
    r'|"(?P<plain>(?:[^"\\\n]|\\.)*)(?:"|(?=\n)|\Z)'
    r"|'(?:[^'\\\n]|\\.)*(?:'|(?=\n)|\Z)",
    re.S)


def split_code(text):
    """The code with comments blanked out (lines kept), and the string
    literals as (offset, content)."""
    code = []
    literals = []
    position = 0
    for m in TOKEN.finditer(text):
        code.append(text[position:m.start()])
        token = m.group(0)
        if token.startswith("//"):
            code.append(" " * len(token))
        elif token.startswith("/*"):
            code.append(re.sub(r"[^\n]", " ", token))
        else:
            code.append(token)
            if m.group("raw") is not None:
                literals.append((m.start(), m.group("raw")))
            elif m.group("plain") is not None:
                literals.append((m.start(), m.group("plain")))
        position = m.end()
    code.append(text[position:])
    return "".join(code), literals


def notification_headers(root):
    """The notification-name headers: every Classes/**/*Notifications.h, sorted."""
    return sorted((root / "Classes").rglob("*Notifications.h"))


def header_namespaces(code):
    """(offset, name) of each namespace a header's code opens."""
    return [(m.start(), m.group(1)) for m in re.finditer(r"\bnamespace\s+(\w+)\s*\{", code)]


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def include_line(text, offset):
    start = text.rfind("\n", 0, offset) + 1
    return text[start:offset].lstrip().startswith("#")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    headers = notification_headers(root)
    texts = {}
    finds = []
    for header in headers:
        relative = header.relative_to(root).as_posix()
        text = header.read_text(encoding="utf-8")
        code, literals = split_code(text)
        namespaces = header_namespaces(code)
        declared = set()
        for m in NAME_DECLARATION.finditer(code):
            space = [name for start, name in namespaces if start < m.start()]
            texts[m.group(2)] = (space[-1] + "::" if space else "") + m.group(1)
            declared.add(m.start(2) - 1)
        for offset, literal in literals:
            if offset not in declared and not include_line(text, offset):
                finds.append(f'{relative}:{line_of(text, offset)}: "{literal}" is no platform::Name text')
    if not texts:
        print(f"notification texts: no platform::Name in {len(headers)} headers under {root / 'Classes'}")
        return 2

    sources = 0
    for folder in SCANNED:
        for path in sorted((root / folder).rglob("*")):
            relative = path.relative_to(root).as_posix()
            if path.suffix not in SUFFIXES or not path.is_file() or path.name.endswith("Notifications.h"):
                continue
            if relative.startswith(EXEMPT) or "/build/" in f"/{relative}":
                continue
            sources += 1
            text = path.read_text(encoding="utf-8", errors="replace")
            code, literals = split_code(text)
            for offset, literal in literals:
                if literal in texts:
                    finds.append(f'{relative}:{line_of(text, offset)}: the notification text "{literal}" '
                                 f"outside its header (use {texts[literal]})")
            calls = LITERAL_NAME_CALL.finditer(code) if any(word in code for word in CALL_WORDS) else ()
            for m in calls:
                finds.append(f"{relative}:{line_of(text, m.start())}: {m.group(1) or m.group(2)}() names a notification "
                             "by a literal (declare a platform::Name in the subsystem's notifications header)")
            for pattern, word in ((NAME_DECLARATION, "Name<"), (TEXT_CONSTANT, "Notif")):
                for m in pattern.finditer(code) if word in code else ():
                    finds.append(f"{relative}:{line_of(text, m.start())}: a notification name declared "
                                 "outside the notifications headers")

    for find in finds:
        print(find)
    print(f"notification texts: {len(texts)} names in {len(headers)} headers, {sources} sources scanned, "
          f"{len(finds)} finds")
    return 1 if finds else 0


if __name__ == "__main__":
    sys.exit(main())
