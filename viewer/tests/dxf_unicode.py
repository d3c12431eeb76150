"""Reading a DXF file through ezdxf with the "\\U+XXXX" form taken as its character."""

import io
import re

import ezdxf
import ezdxf.filemanagement


# Strings may hold characters as "\\U+XXXX" (of either case), which ezdxf.readfile leaves as
# they stand: the text they mean.
DXF_UNICODE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")


def dxf_text(s):
    return DXF_UNICODE.sub(lambda m: chr(int(m.group(1), 16)), s)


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
