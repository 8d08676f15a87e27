#!/usr/bin/env python3
"""Writes the "author" and "editor" field values of a .bib file, @string macros expanded,
as NUL-terminated byte strings (the input of the name-splitting benchmark)."""
import re
import sys

NAME = re.compile(rb"[^\s\"#%'(),={}]+")


class Scanner:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.macros = {}

    def skip_ws(self):
        while self.pos < len(self.data) and self.data[self.pos] in b" \t\r\n":
            self.pos += 1

    def name(self):
        self.skip_ws()
        m = NAME.match(self.data, self.pos)
        if not m:
            raise ValueError("name expected at byte %d" % self.pos)
        self.pos = m.end()
        return m.group(0)

    def balanced(self, close):
        """Returns the text up to the matching close delimiter, which is consumed."""
        depth, start = 0, self.pos
        while self.pos < len(self.data):
            c = self.data[self.pos]
            if c == ord("{"):
                depth += 1
            elif c == ord("}"):
                if depth == 0 and close == ord("}"):
                    break
                depth -= 1
            elif c == close and depth == 0:
                break
            self.pos += 1
        text = self.data[start:self.pos]
        self.pos += 1
        return text

    def value(self):
        parts = []
        while True:
            self.skip_ws()
            c = self.data[self.pos]
            if c == ord("{"):
                self.pos += 1
                parts.append(self.balanced(ord("}")))
            elif c == ord('"'):
                self.pos += 1
                parts.append(self.balanced(ord('"')))
            else:
                word = self.name()
                parts.append(word if word.isdigit() else self.macros.get(word.lower(), b""))
            self.skip_ws()
            if self.pos < len(self.data) and self.data[self.pos] == ord("#"):
                self.pos += 1
                continue
            return b"".join(parts)

    def fields(self, close, out, is_macro):
        while True:
            self.skip_ws()
            if self.data[self.pos] == close:
                self.pos += 1
                return
            if self.data[self.pos] == ord(","):
                self.pos += 1
                continue
            field = self.name().lower()
            self.skip_ws()
            self.pos += 1  # '='
            text = self.value()
            if is_macro:
                self.macros[field] = text
            elif field in (b"author", b"editor"):
                out.append(text)

    def run(self):
        out = []
        while True:
            at = self.data.find(b"@", self.pos)
            if at < 0:
                return out
            self.pos = at + 1
            kind = self.name().lower()
            self.skip_ws()
            opening = self.data[self.pos]
            if opening not in b"{(":
                continue
            self.pos += 1
            close = ord("}") if opening == ord("{") else ord(")")
            if kind in (b"comment", b"preamble"):
                self.balanced(close)
                continue
            if kind != b"string":
                self.skip_ws()
                self.balanced(ord(","))  # the key
                self.pos -= 1
            self.fields(close, out, kind == b"string")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: extract_fields.py FILE.bib OUT")
    with open(sys.argv[1], "rb") as f:
        texts = Scanner(f.read()).run()
    with open(sys.argv[2], "wb") as f:
        for t in texts:
            f.write(t.replace(b"\0", b" ") + b"\0")
    print("%d fields" % len(texts), file=sys.stderr)


if __name__ == "__main__":
    main()
