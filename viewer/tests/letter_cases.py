#!/usr/bin/python3
"""Pairs of names that readers take for one block: a character and its lower case as Python's
str.lower gives it (which ezdxf compares block names by), a character and its upper case (for
readers that uppercase names), and words whose lower case depends on where a sigma stands.

Output: one pair a line, UTF-8, the two names separated by a tab.
"""
import sys

WORDS = ["ΟΔΟΣ", "ΟΔΟΣ_2", "ΣΑΣ", "Σ.Α", "ΑΣ\u0301", "ΑΣΑ", "Α'Σ"]


def main():
    pairs = []
    for cp in range(0x110000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        c = chr(cp)
        if c.lower() != c:
            pairs.append((c, c.lower()))
        if c.upper() != c and len(c.upper()) == 1:
            pairs.append((c, c.upper()))
    pairs += [(w, w.lower()) for w in WORDS]
    sys.stdout.buffer.write("".join("%s\t%s\n" % p for p in pairs).encode("utf-8"))


if __name__ == "__main__":
    main()
