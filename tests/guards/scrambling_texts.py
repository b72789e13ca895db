#!/usr/bin/env python3
"""No text calls message scrambling encryption or secret.

The privacy settings' switch "isEncrypt" only scrambles a message's text
with a key made of the message's own send time and id, both in the stanza:
anyone who has the message reads it. So none of these may promise more:

- the switch's label in the constants database (Resources/constants), in
  each of its five languages: no word of encryption, secrecy, safety or
  privacy, said or denied (a denial still puts the switch in those terms);
- README.md: no "encrypt" at all, and no word of ciphers or secrecy on a
  line that speaks of the scrambling;
- the comments of Classes/: no "encryption" or "encrypted".

Prints file:line for each such text and exits with 1 when there is any.

Usage: scrambling_texts.py <source root>
"""

import pathlib
import re
import sys

from notification_texts import TOKEN, line_of

# The switch's key (kRowKeys of Classes/settings/QV_ZPSettings_QVViewController.cpp).
SWITCH_KEY = "ZPSettings_Encrypt"

# The language table's columns after the key, and what each must not say.
LANGUAGES = ["zh", "big5", "malay", "th", "en"]
HAN = re.compile("加密|解密|保密|机密|機密|私密|密文|安全|隐私|隱私")
FORBIDDEN = {
    "zh": HAN,
    "big5": HAN,
    "malay": re.compile(r"sulit|rahsia|enkripsi|selamat|peribadi|privasi", re.I),
    "th": re.compile("เข้ารหัส|ความลับ|ปลอดภัย|ส่วนตัว"),
    "en": re.compile(r"encrypt|cipher|secret|secure|private|privacy|confidential", re.I),
}
# The screens themselves are the "security and privacy settings".
README_WORDS = re.compile(r"encrypt|cipher|secret|confidential", re.I)
COMMENT_WORDS = re.compile(r"\bencrypt(?:ion|ed)\b", re.I)

ROW = re.compile(r"INSERT INTO lang \(ios, zh, big5, malay, th, en\) VALUES \((.*)\);\s*$")
VALUE = re.compile(r"'((?:[^']|'')*)'")


def switch_labels(root, finds):
    found = 0
    for sql in sorted((root / "Resources" / "constants").glob("*.sql")):
        relative = sql.relative_to(root).as_posix()
        for number, line in enumerate(sql.read_text(encoding="utf-8").splitlines(), 1):
            row = ROW.match(line)
            if not row:
                continue
            values = [v.replace("''", "'") for v in VALUE.findall(row.group(1))]
            if len(values) != 6 or values[0] != SWITCH_KEY:
                continue
            found += 1
            for language, text in zip(LANGUAGES, values[1:]):
                if FORBIDDEN[language].search(text):
                    finds.append(f"{relative}:{number}: the {language} label \"{text}\" speaks of secrecy")
    return found


def readme(root, finds):
    for number, line in enumerate((root / "README.md").read_text(encoding="utf-8").splitlines(), 1):
        if re.search("encrypt", line, re.I) or (re.search("scrambl", line, re.I) and README_WORDS.search(line)):
            finds.append(f"README.md:{number}: \"{line.strip()}\"")


def comments(root, finds):
    for source in sorted((root / "Classes").rglob("*")):
        if source.suffix not in (".cpp", ".h"):
            continue
        text = source.read_text(encoding="utf-8")
        for m in TOKEN.finditer(text):
            token = m.group(0)
            if token.startswith(("//", "/*")) and COMMENT_WORDS.search(token):
                relative = source.relative_to(root).as_posix()
                finds.append(f"{relative}:{line_of(text, m.start())}: a comment says \"{token.strip()}\"")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    finds = []
    if switch_labels(root, finds) != 1:
        print(f"scrambling texts: the constants database holds no single row of {SWITCH_KEY}")
        return 2
    readme(root, finds)
    comments(root, finds)
    for find in finds:
        print(find)
    return 1 if finds else 0


if __name__ == "__main__":
    sys.exit(main())
