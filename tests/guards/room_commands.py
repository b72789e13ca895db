#!/usr/bin/env python3
"""Room commands are applied and numbered in the session; roles by name.

The session applies every group-control notice once (Classes/xmppSession/
ZPRoomCommands.cpp) and says what changed with
zpsession::kRoomChangedNotification; the screens redraw from that. Scans
the C++ code of Classes/ and app/ (comments and string literals left out)
for:

  - the raw notice, zpgroups::kRoomNotification (or its alias
    QV_ZPRoomRemind::kRoomNotification), named outside Classes/
    xmppSession/ other than by its declaration, the alias and a post();
  - a bare room command number (one of the numbers the kType... names of
    the room range in Classes/model/QV_ZPMessageObject.h stand for)
    outside Classes/xmppSession/ and that header: use the name;
  - a bare member role (1 to 5) compared with or assigned to a name that
    holds "role", or a case of a switch on such a name: use
    zpmember::Role (Classes/model/ZPMemberRole.h).

tests/ is not scanned: tests observe what the store posts and write the
numbers peers send. Prints file:line for each find and exits with 1 when
there is any (2 when the message type header names no room command).

Usage: room_commands.py <source root>
"""

import pathlib
import re
import sys

from notification_texts import line_of, split_code

SCANNED = ("Classes", "app")
SESSION = "Classes/xmppSession/"
TYPE_HEADER = "Classes/model/QV_ZPMessageObject.h"
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc"}

ENUMERATOR = re.compile(r'\b(kType\w+)\s*=\s*(\d+)\b')
RAW_NOTICE = re.compile(r'\bkRoomNotification\b')
# The uses of the raw notice that are no observation.
RAW_NOTICE_ALLOWED = re.compile(
    r'\bName<[^;{}()]*>\s+kRoomNotification\s*\{'
    r'|\bconstexpr\s+auto\s+kRoomNotification\s*=\s*zpgroups::kRoomNotification\b'
    r'|\bpost\s*\(\s*(?:\w+::)*kRoomNotification\b')
NUMBER = re.compile(r'(?<![\w.])(\d+)(?![\w.])')
ROLE_NAME = r'\b\w*[rR]ole\w*(?:\(\))?'
ROLE_VALUE = r'(?<![\w.])[1-5](?![\w.])'
ROLE_USE = re.compile(ROLE_NAME + r'\s*(?:==|!=|<=|>=|<(?!<)|>(?!>)|=(?!=))\s*' + ROLE_VALUE
                      + '|' + ROLE_VALUE + r'\s*(?:==|!=)\s*' + ROLE_NAME)
ROLE_SWITCH = re.compile(r'\bswitch\s*\(\s*[^()]*' + ROLE_NAME + r'[^()]*\)\s*\{')
CASE_VALUE = re.compile(r'\bcase\s+' + ROLE_VALUE + r'\s*:')


def blank_literals(code):
    """The code with the contents of its string literals blanked."""
    return re.sub(r'"(?:[^"\\\n]|\\.)*"', lambda m: '"' + " " * (len(m.group(0)) - 2) + '"', code)


def room_command_numbers(root):
    """{number: name} of the room commands the message type header names."""
    code = split_code((root / TYPE_HEADER).read_text(encoding="utf-8"))[0]
    values = {name: int(value) for name, value in ENUMERATOR.findall(code)}
    first, last = values.get("kTypeRoomFirst"), values.get("kTypeRoomLast")
    if first is None or last is None:
        return {}
    return {value: name for name, value in values.items() if first < value < last}


def switch_body(code, start):
    """The end of the braces opened at `start` (a "{")."""
    depth = 0
    for at in range(start, len(code)):
        if code[at] == "{":
            depth += 1
        elif code[at] == "}":
            depth -= 1
            if depth == 0:
                return at
    return len(code)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1]).resolve()
    commands = room_command_numbers(root)
    if not commands:
        print(f"{root / TYPE_HEADER} names no room command", file=sys.stderr)
        return 2
    finds = []
    for folder in SCANNED:
        for path in sorted((root / folder).rglob("*")):
            if not path.is_file() or path.suffix not in SOURCE_SUFFIXES:
                continue
            relative = path.relative_to(root).as_posix()
            code = blank_literals(split_code(path.read_text(encoding="utf-8", errors="replace"))[0])
            in_session = relative.startswith(SESSION)
            if not in_session and "kRoomNotification" in code:
                allowed = re.sub(RAW_NOTICE_ALLOWED, lambda m: " " * len(m.group(0)), code)
                for match in RAW_NOTICE.finditer(allowed):
                    finds.append(f"{relative}:{line_of(code, match.start())}: the raw room notice observed "
                                 "outside the session (observe zpsession::kRoomChangedNotification)")
            if not in_session and relative != TYPE_HEADER:
                for match in NUMBER.finditer(code):
                    name = commands.get(int(match.group(1)))
                    if name:
                        finds.append(f"{relative}:{line_of(code, match.start())}: {match.group(1)} is "
                                     f"QV_ZPMessageObject::{name}")
            lines = {line_of(code, match.start()) for match in ROLE_USE.finditer(code)}
            for switch in ROLE_SWITCH.finditer(code):
                body = code[switch.end() - 1:switch_body(code, switch.end() - 1)]
                lines.update(line_of(code, switch.end() - 1 + case.start()) for case in CASE_VALUE.finditer(body))
            finds.extend(f"{relative}:{line}: a member role by number (use zpmember::Role)" for line in sorted(lines))
    for find in finds:
        print(find)
    if finds:
        print(f"{len(finds)} find(s): room commands are observed through the session's room change and "
              "named by type; member roles by zpmember::Role", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
