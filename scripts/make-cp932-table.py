#!/usr/bin/env python3
"""Writes src/deck/cp932_table.cpp: the program's own CP932 <-> Unicode table, taken once from
glibc's CP932 converter (iconv), so that every platform and tool accepts and refuses the same
characters whatever its own converter does.

- Decoding: every single byte and every lead/trail pair that glibc's CP932 decodes.
- Encoding: every BMP character that glibc's CP932 encodes, including the second Unicode form
  of the characters that converters disagree on (wave dash U+301C and full-width tilde U+FF5E
  both give 0x8160, and so on), so that both forms are accepted.
- The codes that do not come back as themselves after a decode and an encode (the duplicated
  NEC and IBM codes): a converter that must not change a byte can refuse them.

Usage: python3 scripts/make-cp932-table.py [output]   (default src/deck/cp932_table.cpp)
Run it again only to regenerate the committed table; the build never runs it.
"""
import ctypes
import ctypes.util
import os
import sys

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))

# Pairs that at least one common converter gives a different Unicode form; both forms of each
# must encode to the same CP932 code, or the table is not what the program relies on.
TWO_FORMS = [
    (0x301C, 0xFF5E, 0x8160),  # wave dash, full-width tilde
    (0x2016, 0x2225, 0x8161),  # double vertical line, parallel to
    (0x2212, 0xFF0D, 0x817C),  # minus sign, full-width hyphen-minus
    (0x00A2, 0xFFE0, 0x8191),  # cent sign
    (0x00A3, 0xFFE1, 0x8192),  # pound sign
    (0x00AC, 0xFFE2, 0x81CA),  # not sign
    (0x2014, 0x2015, 0x815C),  # em dash, horizontal bar
]


class Iconv:
    """glibc's iconv(3) through ctypes, one conversion of a short byte string at a time."""

    def __init__(self, to_code, from_code):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        libc.iconv_open.restype = ctypes.c_void_p
        libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        libc.iconv.restype = ctypes.c_size_t
        libc.iconv.argtypes = [ctypes.c_void_p,
                               ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                               ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
        self.libc = libc
        self.cd = libc.iconv_open(to_code.encode(), from_code.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            sys.exit("iconv_open %s -> %s failed" % (from_code, to_code))

    def convert(self, data):
        """The converted bytes, or None when glibc refuses any part of the input."""
        self.libc.iconv(self.cd, None, None, None, None)  # back to the initial state
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(16)
        inp = ctypes.c_char_p(ctypes.addressof(inbuf))
        outp = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(16)
        r = self.libc.iconv(self.cd, ctypes.byref(inp), ctypes.byref(inleft),
                            ctypes.byref(outp), ctypes.byref(outleft))
        if r == ctypes.c_size_t(-1).value or inleft.value != 0:
            return None
        # Flush: a stateless converter writes nothing more, but a half character would fail here.
        r = self.libc.iconv(self.cd, None, None, ctypes.byref(outp), ctypes.byref(outleft))
        if r == ctypes.c_size_t(-1).value:
            return None
        return outbuf.raw[:16 - outleft.value]


def decode_one(dec, data):
    """The one Unicode scalar glibc gives for `data`, or None."""
    out = dec.convert(data)
    if out is None or len(out) != 4:
        return None
    return int.from_bytes(out, "big")


def build():
    dec = Iconv("UCS-4BE", "CP932")
    enc = Iconv("CP932", "UCS-4BE")

    single = {}
    for b in range(256):
        u = decode_one(dec, bytes([b]))
        if u is not None:
            single[b] = u
    double = {}
    for lead in LEADS:
        for trail in TRAILS:
            u = decode_one(dec, bytes([lead, trail]))
            if u is not None:
                double[(lead << 8) | trail] = u
    # A lead byte must never decode alone, or the split into single and double bytes is unsafe.
    for lead in LEADS:
        if lead in single:
            sys.exit("lead byte 0x%02X decodes alone" % lead)

    encode = {}
    for u in range(0x10000):
        if 0xD800 <= u <= 0xDFFF:
            continue
        out = enc.convert(u.to_bytes(4, "big"))
        if out is None:
            continue
        if len(out) == 1:
            encode[u] = out[0]
        elif len(out) == 2:
            encode[u] = (out[0] << 8) | out[1]
        else:
            sys.exit("U+%04X encodes to %d bytes" % (u, len(out)))
    # Beyond the BMP glibc's CP932 encodes nothing; check a few planes' worth cheaply.
    for u in (0x1F600, 0x20000, 0x2A6D6, 0x10FFFF):
        if enc.convert(u.to_bytes(4, "big")) is not None:
            sys.exit("U+%X unexpectedly encodes" % u)

    decoded = dict(single)
    decoded.update(double)
    for code, u in decoded.items():
        if u > 0xFFFF or u == 0xFFFF:
            sys.exit("0x%X decodes outside the table's range: U+%X" % (code, u))
        if u not in encode:
            sys.exit("0x%X decodes to U+%04X, which does not encode" % (code, u))
    for a, b, code in TWO_FORMS:
        if encode.get(a) != code or encode.get(b) != code:
            sys.exit("U+%04X and U+%04X do not both encode to 0x%04X" % (a, b, code))
    no_round_trip = sorted(c for c, u in decoded.items() if encode[u] != c)
    return single, double, encode, no_round_trip


def c_rows(values, per_line, fmt):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(fmt % v for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


def write(path, single, double, encode, no_round_trip):
    single_row = [single.get(b, 0xFFFF) for b in range(256)]
    double_rows = []
    for lead in LEADS:
        double_rows.append([double.get((lead << 8) | t, 0) for t in range(0x40, 0xFD)])
    pairs = sorted(encode.items())
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("// The program's CP932 <-> Unicode table, written by scripts/make-cp932-table.py from\n")
        f.write("// glibc's CP932 converter. Do not edit: run the script again.\n")
        f.write("// %d single bytes, %d double-byte codes decode; %d Unicode characters encode;\n"
                % (len(single), len(double), len(encode)))
        f.write("// %d codes do not come back as themselves.\n" % len(no_round_trip))
        f.write('#include "deck/cp932_table.h"\n\n')
        f.write("const uint16_t cp932SingleTable[256] = {\n")
        f.write(c_rows(single_row, 12, "0x%04X"))
        f.write("\n};\n\n")
        f.write("const uint16_t cp932DoubleTable[Cp932LeadCount][Cp932TrailSpan] = {\n")
        for lead, row in zip(LEADS, double_rows):
            f.write("    // lead 0x%02X\n    {\n" % lead)
            f.write(c_rows(row, 11, "0x%04X").replace("\n    ", "\n        ").replace("    0x", "        0x", 1))
            f.write("\n    },\n")
        f.write("};\n\n")
        f.write("const int cp932EncodeCount = %d;\n" % len(pairs))
        f.write("const Cp932Encoding cp932EncodeTable[] = {\n")
        f.write(c_rows(pairs, 5, "{0x%04X, 0x%04X}"))
        f.write("\n};\n\n")
        f.write("const int cp932NoRoundTripCount = %d;\n" % len(no_round_trip))
        f.write("const uint16_t cp932NoRoundTrip[] = {\n")
        f.write(c_rows(no_round_trip, 12, "0x%04X"))
        f.write("\n};\n")
    return len(pairs), len(no_round_trip)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src", "deck", "cp932_table.cpp")
    single, double, encode, no_round_trip = build()
    n_enc, n_nrt = write(path, single, double, encode, no_round_trip)
    print("%s: %d single, %d double, %d encodings, %d codes without a round trip"
          % (path, len(single), len(double), n_enc, n_nrt))


if __name__ == "__main__":
    main()
