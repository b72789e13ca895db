#!/usr/bin/env python3
"""The system accounts' id bounds and the settings keys are written once.

- The bounds of the system accounts' ids are written in
  Classes/model/ZPSystemAccounts.h alone: no other file of Classes/ or app/
  holds, in its code, the last system id or the first ordinary user's id as
  an integer literal, nor the first system id as an operand of a relational
  comparison (<, <=, >, >=). The first system id is also the avatar folders'
  modulus, a page size and a tag; those stay as they are.
- No user-defaults key is written as a literal in more than one file: a
  key is the literal first argument of a UserDefaults get/set call (on
  UserDefaults::standard() or suite(...), on a reference bound to one, or on
  a function returning one), or the literal of a named constant that such a
  call takes in the same file, and every constant of
  Classes/model/ZPSettingsKeys.h. A key text found in two files is one too
  many: the settings keys header holds it, and the callers name it.

The bounds are read from ZPSystemAccounts.h (kFirstSystemId, kLastSystemId
and kFirstUserId = kLastSystemId + 1). tests/ may use the literals.

Prints file:line for each such text and exits with 1 when there is any.

Usage: account_bounds_and_keys.py <source root>
"""

import pathlib
import re
import sys

from notification_texts import line_of, split_code

ACCOUNTS = "Classes/model/ZPSystemAccounts.h"
KEYS = "Classes/model/ZPSettingsKeys.h"
SCANNED = ("Classes", "app")

METHODS = (r"object|string|integer|doubleValue|boolValue|dictionary|array|data|stringArray|contains"
           r"|set|setInteger|setData|remove")
SUFFIX = r"(?:[uU](?:ll|LL|l|L)?|(?:ll|LL|l|L)[uU]?)?"
CONSTANT = re.compile(r"\b(k[A-Za-z0-9_]*)\s*(?:=\s*|\{\s*)\"((?:[^\"\\\n]|\\.)*)\"")


def bounds(root):
    text = (root / ACCOUNTS).read_text(encoding="utf-8")
    values = {}
    for name in ("kFirstSystemId", "kLastSystemId"):
        m = re.search(rf"\b{name}\s*=\s*(\d+)\s*;", text)
        if not m:
            return None
        values[name] = int(m.group(1))
    if not re.search(r"\bkFirstUserId\s*=\s*kLastSystemId\s*\+\s*1\s*;", text):
        return None
    return values["kFirstSystemId"], values["kLastSystemId"], values["kLastSystemId"] + 1


def sources(root):
    for folder in SCANNED:
        for source in sorted((root / folder).rglob("*")):
            if source.suffix in (".cpp", ".h"):
                yield source


def blank_literals(code):
    """The code with every string and character literal blanked."""
    return re.sub(r"\"(?:[^\"\\\n]|\\.)*\"|'(?:[^'\\\n]|\\.)*'", lambda m: " " * len(m.group(0)), code)


def bound_finds(relative, code, first, last, user, finds):
    plain = blank_literals(code)
    anywhere = re.compile(rf"(?<![\w.'])(?:{last}|{user}){SUFFIX}(?![\w.'])")
    compared = re.compile(
        rf"(?<![<>=!-])(?:<|<=|>|>=)\s*\(?\s*{first}{SUFFIX}(?![\w.'])"
        rf"|(?<![\w.']){first}{SUFFIX}\s*\)?\s*(?:<|<=|>|>=)(?![<>=])")
    for pattern, what in ((anywhere, "a system-account bound"), (compared, "the first system id compared")):
        for m in pattern.finditer(plain):
            finds.append(f"{relative}:{line_of(code, m.start())}: {what}: \"{m.group(0).strip()}\"")


def receivers(code):
    names = set(re.findall(r"\b(\w+)\s*=\s*(?:platform::)?UserDefaults::(?:standard|suite)\b", code))
    names |= set(re.findall(r"UserDefaults\s*&\s*(\w+)\s*[;,)=]", code))
    functions = set(re.findall(r"UserDefaults\s*&\s*(\w+)\s*\(", code)) - {"standard", "suite"}
    alternatives = [r"(?:platform::)?UserDefaults::standard\(\)", r"(?:platform::)?UserDefaults::suite\([^;]*?\)"]
    alternatives += [rf"\b{re.escape(n)}\b" for n in sorted(names)]
    alternatives += [rf"\b{re.escape(f)}\(\)" for f in sorted(functions)]
    return "|".join(alternatives)


def key_uses(relative, code, names):
    """(key text, offset) for each key written as a literal in this file; the
    k-names its calls take that it does not define go to names."""
    uses = []
    constants = {}
    for m in CONSTANT.finditer(code):
        constants.setdefault(m.group(1), []).append((m.group(2), m.start(2)))
    if relative == KEYS:
        for name, found in constants.items():
            uses.extend(found)
        return uses
    for m in calls(code):
        if m.group("literal") is not None:
            uses.append((m.group("literal"), m.start("literal")))
        elif m.group("name") in constants:
            uses.extend(constants[m.group("name")])
        elif m.group("name"):
            names.add(m.group("name"))
    return uses


def calls(code):
    """The UserDefaults get/set calls whose key is a literal or a k-name."""
    call = re.compile(rf"(?:{receivers(code)})\s*(?:\.|->)\s*(?:{METHODS})\(\s*"
                      rf"(?:\"(?P<literal>(?:[^\"\\\n]|\\.)*)\"|(?:\w+::)*(?P<name>k\w*)\b)")
    return call.finditer(code)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    limits = bounds(root)
    if limits is None:
        print(f"account bounds: {ACCOUNTS} defines no kFirstSystemId, kLastSystemId and kFirstUserId")
        return 2
    first, last, user = limits
    finds = []
    keys = {}
    names = set()
    defined = {}
    for source in sources(root):
        relative = source.relative_to(root).as_posix()
        text = source.read_text(encoding="utf-8")
        code, _ = split_code(text)
        if relative != ACCOUNTS:
            bound_finds(relative, code, first, last, user, finds)
        for key, offset in key_uses(relative, code, names):
            keys.setdefault(key, {}).setdefault(relative, line_of(code, offset))
        for m in CONSTANT.finditer(code):
            defined.setdefault(m.group(1), []).append((m.group(2), relative, line_of(code, m.start(2))))
    # A key named in one file and defined in another (a class's constant):
    # counted where it is defined, when its name is defined once.
    for name in sorted(names):
        if len(defined.get(name, [])) == 1:
            key, relative, line = defined[name][0]
            keys.setdefault(key, {}).setdefault(relative, line)
    for key, files in sorted(keys.items()):
        if len(files) > 1:
            where = ", ".join(f"{f}:{n}" for f, n in sorted(files.items()))
            finds.append(f"settings key \"{key}\" written as a literal in {len(files)} files: {where}")
    for find in finds:
        print(find)
    return 1 if finds else 0


if __name__ == "__main__":
    sys.exit(main())
