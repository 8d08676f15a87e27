#!/usr/bin/env python3
"""Builds the seed corpora of fuzz/corpus/ from hand-written cases, the .bib fixtures of
tests/data and small slices of the real .bib files in ../shared/data (when present). Output is
stable: each seed is named after its content."""
import hashlib
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHARED = os.path.join(os.path.dirname(ROOT), "shared", "data")
OUT = os.path.join(ROOT, "fuzz", "corpus")

BIB_CASES = [
    b"",
    b"free text only\n",
    b"@article{k1, author = {Nord, Eva and John Smith}, title = \"A {B}\", year = 2014}\n",
    b"@string{jan = \"January\"}\n@misc(k2, month = jan # \" 1\", note = {x})\n",
    b"@preamble{\"\\newcommand{\\x}{y}\"}\n@comment{ignored}\n@COMMENT{x}\ntrailing",
    b"@book{DBLP:journals/tcs/Smith01, title={T}}\n@book{2001smith, year={2001a}}\n",
    b"@misc{k, title = \"say \\\"hi\\\"\"}\n",
    b"@misc{k}\n",
    b"@misc{, title = {T}}\n",
    b"@misc{k, a = {1}, a = {2}}\r\n@misc{k, b = 3}\r\n",
    b"Kevra: 1 3\nKevra: TeamA TeamB\n@article{kv, author = {A. One and B. Two and C. Three}}\n",
    b"@misc{u, author = {\xc9mile Zola and \xc3\x89mile Zola and {\\'E}va Nord}, title={caf\xe9}}\n",
    b"@misc{e, author = {et, al.}, title={x}}\n@misc{f, author = {A, B, C, D}}\n",
    b"@misc{d, title = {" + b"{" * 40 + b"x" + b"}" * 40 + b"}}\n",
    b"@misc{z, title = {a\x00b}}\n",
]

TEXT_CASES = [
    b"{\\'E}va Nord", b"Nord, Eva", b"Nord,Eva", b"a,,b", b"{Smith and Sons, Ltd.}",
    b"Fran\\c{c}oise", b"  Eva   Nord ", b"a\\{b\\}", b"x\\", b"\\AE \\a e", b"{}", b"{ }",
    b"a}b", b"{a", b"a\rb", b"a\r\nb\nc", b"\\ss{}x \\\\a \\1,2", b"\xc3\xa9t\xe9 {\\\"O}ffer",
]

NAME_CASES = [
    b"Arno B. Velt", b"Ludo van Berkel", b"van Berkel, Ludo", b"Marc de La Tour",
    b"Hale, Jr., Owen", b"Smith and Jones", b"{Smith and Sons} and Doe", b"john smith",
    b"{\\'E}va Nord", b"Smith,", b", John", b"A, B, C, D", b"and Smith and and Jones and",
    b"et, al.", b"et al.", b"\xc9mile Zola and \xc3\x89mile Zola",
]

UTF8_CASES = [
    b"plain", b"caf\xe9", b"caf\xc3\xa9", b"\x82t\x82", b"\xe9\xe8\xea", b"\xc3", b"\xc3\x41",
    b"\xc3\xe9", b"\xf0\x9f\x98\x80 emoji", b"\xf1\x82\x82", b"\xe2\x82\xac euro", b"\xc9\x82",
]


def write(target, data):
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def slices(path, count, size):
    """`count` runs of whole commands of about `size` bytes, spread over the file."""
    data = open(path, "rb").read()
    starts = [m.start() for m in re.finditer(rb"\n@", data)]
    if not starts:
        return []
    out = []
    for k in range(count):
        s = starts[(k * len(starts)) // count] + 1
        e = data.find(b"\n@", s + size)
        out.append(data[s:e if e > 0 else len(data)][: size * 2])
    return out


def fields(path, name, count):
    data = open(path, "rb").read()
    found = re.findall(rb"\n\s*" + name + rb"\s*=\s*[{\"](.{3,300}?)[}\"],?\s*\n", data, re.I)
    step = max(1, len(found) // count)
    return found[::step][:count]


def main():
    for c in BIB_CASES:
        write("read_file", c)
        write("import", b"\x00" + c)
        write("import", b"\x01" + c)
        write("import", b"\x02" + c)
    for c in TEXT_CASES:
        write("text", c)
        write("text_split", b"\x01," + c)
        write("author_list", c)
    for c in NAME_CASES:
        write("author_list", c)
        write("text_split", b"\x01," + c)
    for c in UTF8_CASES:
        write("force_utf8", c)
    data = os.path.join(ROOT, "tests", "data")
    for folder, _, names in sorted(os.walk(data)):
        for name in sorted(names):
            if name.endswith(".bib"):
                c = open(os.path.join(folder, name), "rb").read()[:8192]
                write("read_file", c)
                for mode in range(3):
                    write("import", bytes([mode]) + c)
    if os.path.isdir(SHARED):
        files = ["small/xampl.bib", "small/biblatex-examples.bib", "bibliotex-all.bib",
                 "beebe/tugboat.bib", "cryptobib/crypto_misc.bib", "cryptobib/abbrev3.bib"]
        for i, f in enumerate(files):
            p = os.path.join(SHARED, f)
            for s in slices(p, 3, 1500):
                write("read_file", s)
            for s in slices(p, 2, 800):
                write("import", bytes([i % 3]) + s)
            for a in fields(p, rb"author", 4):
                write("author_list", a)
                write("text_split", b"\x01," + a)
            for t in fields(p, rb"title", 3):
                write("text", t)
                write("force_utf8", t)
    return 0


if __name__ == "__main__":
    sys.exit(main())
