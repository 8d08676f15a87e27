#!/usr/bin/env python3
"""Checks the UTF-8 accent dictionary against Unicode's own composition: every accent command on
every ASCII letter, \\i and \\j, read by "zelbib text --unicode", gives the one code point that NFC
makes of the letter and the accent's combining mark, or the letter alone when NFC makes none.
Prints "ok" or the differences."""
import json
import string
import subprocess
import sys
import unicodedata

MARKS = {"`": 0x300, "'": 0x301, "^": 0x302, '"': 0x308, "~": 0x303, "=": 0x304, ".": 0x307,
         "u": 0x306, "v": 0x30C, "H": 0x30B, "c": 0x327, "k": 0x328, "r": 0x30A, "d": 0x323,
         "b": 0x331}
SPECIAL = {"i": "ı", "j": "ȷ", "o": "ø", "O": "Ø", "l": "ł", "L": "Ł", "ss": "ß", "ae": "æ",
           "AE": "Æ", "oe": "œ", "OE": "Œ", "aa": "å", "AA": "Å"}
# An argument as written, the letter it stands for, and what it reads as without an accent.
ARGUMENTS = [(c, c, c) for c in string.ascii_letters] + [("\\i", "i", "ı"), ("\\j", "j", "ȷ")]


def expected(command, letter, bare):
    composed = unicodedata.normalize("NFC", letter + chr(MARKS[command]))
    return composed if len(composed) == 1 else bare


def main(tool):
    cases = []
    for command in MARKS:
        for written, letter, bare in ARGUMENTS:
            # Both the braced argument and, for \i and \j, the bare command.
            cases.append(("\\%s{%s}" % (command, written), expected(command, letter, bare)))
            if written.startswith("\\"):
                cases.append(("\\%s%s" % (command, written), expected(command, letter, bare)))
    for command, letter in SPECIAL.items():
        cases.append(("\\%s{}" % command, letter))
        cases.append(("{\\%s}" % command, letter))
    out = subprocess.run([tool, "text", "--unicode", " ".join(c for c, _ in cases)],
                         check=True, capture_output=True).stdout
    got = json.loads(out)["readable"].split(" ")
    problems = ["%s gives %r, expected %r" % (c, g, e)
                for (c, e), g in zip(cases, got) if g != e]
    if len(got) != len(cases):
        problems.append("%d words for %d cases" % (len(got), len(cases)))
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
