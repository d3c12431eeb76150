"""Reading a DXF file through ezdxf with the "\\U+XXXX" form taken as its character."""

import io
import re

import ezdxf
import ezdxf.filemanagement


# Strings may hold characters as "\\U+XXXX" (of either case), which ezdxf.readfile leaves as
# they stand: the text they mean. A character beyond U+FFFF stands as its two surrogates.
DXF_UNICODE = re.compile(r"\\[Uu]\+([0-9A-Fa-f]{4})(?:\\[Uu]\+([Dd][C-Fc-f][0-9A-Fa-f]{2}))?")


def character(m):
    first = int(m.group(1), 16)
    second = int(m.group(2), 16) if m.group(2) else None
    if second is not None and 0xD800 <= first < 0xDC00:
        return chr(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00))
    rest = chr(second) if second is not None else ""
    # A control character stays in the form, in one spelling: in the file's text it would end
    # its line, or be lost from it.
    if first < 0x20 or first == 0x7F:
        return "\\U+%04X" % first + rest
    return chr(first) + rest


def dxf_text(s):
    return DXF_UNICODE.sub(character, s)


def read_dxf(path):
    """The document as ezdxf reads it, with "\\U+XXXX" taken for the character it stands for:
    ezdxf.readfile keeps that form as text (and then refuses such a block name), so a file
    holding it is decoded as readfile decodes it, the form replaced, and read from the text."""
    with open(path, "rb") as f:
        escaped = b"\\U+" in f.read()
    if not escaped:
        return ezdxf.readfile(path)
    info = ezdxf.filemanagement.dxf_file_info(path)
    with open(path, encoding=info.encoding, errors="surrogateescape") as f:
        return ezdxf.read(io.StringIO(dxf_text(f.read())))
