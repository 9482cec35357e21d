#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into tests/fuzz/corpus/.

Usage: make_corpus.py MKDB_PROGRAM
MKDB_PROGRAM is the kinlex-mkdb tool of a normal build; the databases it
generates give the realistic seeds, the rest are hand-made edge cases.
The same tool always gives the same bytes, so the corpus is reproducible.
Files named found-* are inputs the fuzzers found (a coverage-minimized
merge of their working corpora); this script leaves them alone.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def header(count, length, first=b"#"):
    text = first + (b"%10d" % count)
    return text.ljust(length, b" ")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def generated(mkdb, seed, names=20, individuals=10, marriages=5, extra=()):
    folder = tempfile.mkdtemp(prefix="kinlex-corpus-")
    try:
        subprocess.run([mkdb, folder, "--names", str(names), "--individuals", str(individuals),
                        "--marriages", str(marriages), "--seed", str(seed), *extra],
                       check=True, stdout=subprocess.DEVNULL)
        files = {}
        for name in ("NAME2.DAT", "INDIV2.DAT", "MARR2.DAT"):
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = f.read()
        return files
    finally:
        shutil.rmtree(folder)


def name_record(text):
    return b"\0\0" + text[:17].ljust(17, b"\0") + b"\0\0"


def header_seeds(dbs):
    for i, db in enumerate(dbs):
        for name, data in db.items():
            write("header", "%s-%d" % (name.lower(), i), data[:21])
    for name, data in {
        "empty": b"",
        "one-byte": b"#",
        "twenty-bytes": b"#        12        ",
        "signed": b"#     +12x          ",
        "negative": b"#       -5          ",
        "too-large": b"#9999999999 0       ",
        "two-numbers": b"#   12 34           ",
        "no-digits": b"#          abcdefghij",
        "digits-behind": b"#          1234567890",
    }.items():
        write("header", name, data)


def name_file_seeds(dbs):
    for i, db in enumerate(dbs):
        write("name_file", "generated-%d" % i, db["NAME2.DAT"])
        # The first header byte picks the capitalization rules.
        write("name_file", "generated-%d-rules" % i, bytes([7]) + db["NAME2.DAT"][1:])
    mixed = [b"mcdonald", b"MACARTHUR", b"o'brien", b"van der berg", b"ABCDEFGHIJKLMNOPQ",
             b"", b"  padded  ", b"M\x81LLER", b"Name", b"smith-jones"]
    write("name_file", "mixed-rules",
          header(len(mixed), 21, bytes([7])) + b"".join(name_record(t) for t in mixed))
    write("name_file", "empty", b"")
    write("name_file", "header-only", header(0, 21))
    write("name_file", "count-beyond-file", header(5, 21) + name_record(b"Smith") * 2)
    write("name_file", "too-many-names", header(65536, 21))
    write("name_file", "no-zero-byte", header(1, 21) + b"\0\0" + b"Q" * 19)
    write("name_file", "short-tail", header(1, 21) + name_record(b"Smith") + b"tail")


def records_seeds(dbs):
    for i, db in enumerate(dbs):
        indiv = db["INDIV2.DAT"][92:92 * 11]
        marr = db["MARR2.DAT"][28:28 * 6]
        n = 20
        numbers = b"".join((k + 1 if k % 4 else 0).to_bytes(2, "little") for k in range(1, n + 1))
        count = len(indiv) // 92
        write("records", "generated-%d" % i, bytes([n, count, 0, 0, 0]) + numbers + indiv + marr)
        write("records", "generated-%d-stated-more" % i,
              bytes([n, count, 1, count + 2, 1]) + numbers + indiv + marr)
    # Deleted records, value fields 0 0 0 2 / 0 0 2, references high and wide.
    indiv = bytearray(range(92))
    indiv[10] = ord("D")
    live = bytearray(92)
    live[11:15] = b"\0\0\0\2"
    live[59:62] = b"\0\0\2"
    live[0:2] = (3).to_bytes(2, "little")
    live[72:74] = (0x8003).to_bytes(2, "little")
    marr = bytearray(28)
    marr[6:10] = b"\0\0\0\2"
    marr[18:21] = b"\0\0\2"
    marr[21:23] = (4).to_bytes(2, "little")
    lower_d = bytearray(marr)
    lower_d[27] = ord("d")
    deleted = bytearray(marr)
    deleted[27] = ord("D")
    numbers = b"".join(v.to_bytes(2, "little") for v in (2, 0, 65535, 3))
    write("records", "edge-fields", bytes([4, 2, 0, 0, 0]) + numbers + bytes(indiv) + bytes(live)
          + bytes(marr) + bytes(lower_d) + bytes(deleted))
    write("records", "empty", b"")
    write("records", "no-names", bytes([0, 1, 0, 0, 0]) + bytes(live))


def change_list_seeds():
    def seed(name, n, root, spelling, second, shuffle, not_live, counts, changes):
        body = b"".join(o.to_bytes(2, "little") + r.to_bytes(2, "little") for o, r in changes)
        write("change_list", name, bytes([n, root - 1, spelling, second, shuffle, not_live])
              + bytes(c & 0xFF for c in counts) + body)
    counts = [3, 0, 2, -1, -4, 1, 0, 5]
    seed("none", 8, 1, 0, 0, 7, 0, counts, [])
    seed("replace-delete", 8, 2, 1, 0, 3, 0, counts, [(4, 3), (5, 0)])
    seed("chain", 8, 1, 2, 0, 9, 0, counts, [(4, 5), (5, 6)])
    seed("chain-to-deletion", 8, 1, 0, 0, 1, 0, counts, [(4, 5), (5, 0)])
    seed("cycle", 8, 1, 0, 0, 11, 0, counts, [(4, 5), (5, 4), (3, 4)])
    seed("self", 8, 1, 0, 0, 0, 0, counts, [(4, 4)])
    seed("out-of-range", 8, 1, 3, 0, 5, 0, counts, [(4, 900), (60000, 3), (5, 65535)])
    seed("withdrawn-and-stale", 8, 1, 0, 0, 2, 2, counts, [(0, 0), (4, 3), (5, 0), (6, 0)])
    seed("root-changed", 8, 3, 1, 6, 4, 0, counts, [(3, 1), (6, 0), (4, 6)])
    seed("second-root-first", 8, 5, 0, 2, 8, 0, counts, [(5, 3), (4, 2)])
    seed("later-wins", 8, 1, 0, 0, 6, 0, counts, [(4, 3), (4, 0), (4, 6)])


def dictionary_seeds():
    write("dictionary", "empty", b"")
    write("dictionary", "crlf", b"McDonald\r\nDeWitt\r\nSMITH\r\n")
    write("dictionary", "lf-only", b"mcdonald\nde witt\nsmithson\n")
    write("dictionary", "lone-cr", b"MCDONALD\rA\r\rab")
    write("dictionary", "no-final-line-end", b"Smith\r\nMCdonald")
    write("dictionary", "later-wins", b"DeWitt\r\nDEWITT\r\ndewitt\r\n")
    write("dictionary", "long-line", b"ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n")
    write("dictionary", "empty-lines", b"\r\n\r\n\n\r  \r\nO'BRIEN\r\n")
    write("dictionary", "pc-bytes", b"m\x81LLER\r\n\xe1SA\r\n")
    write("dictionary", "utf8", "Müller\r\nÁsa\r\n".encode("utf-8"))
    write("dictionary", "zero-bytes", b"Smi\0th\r\n\0\r\n")
    # A CR LF and a lone CR across the reader's 4096-byte chunks.
    filler = b"x" * 4095
    write("dictionary", "crlf-at-chunk-end", filler + b"\r\nMcdonald\r\n")
    write("dictionary", "cr-at-chunk-end", b"SMITH" + b"y" * 4090 + b"\rzz\r\n")
    # Names that change a spelling standing across and right behind the
    # chunk boundary, so that a byte lost or doubled there shows.
    write("dictionary", "name-across-chunks", b"y" * 4093 + b"\r\nmcDONALD\r\n")
    write("dictionary", "name-behind-chunk", b"y" * 4094 + b"\r\nSMITH\r\n")
    write("dictionary", "lone-cr-at-chunk-end", b"y" * 4087 + b"\r\nsmith\r\nDEWITT")


def key_decoder_seeds():
    # First byte: chunks of 1 + (bits 0-2) bytes, bit 3 a pause after each.
    keys = {
        "arrows": b"\x1b[A\x1b[B\x1b[C\x1b[D",
        "modified": b"\x1b[1;5D\x1b[1;3C\x1b[5;5~\x1b[1;2P",
        "ss3": b"\x1bOP\x1bOH\x1bOM\x1bOj",
        "function-keys": b"\x1b[15~\x1b[24~\x1b[[A\x1b[[E",
        "lone-esc": b"\x1b",
        "alt-keys": b"\x1bx\x1b1\x1b\x7f\x1b\r",
        "utf8": "é€ü日".encode("utf-8") + b"\xc3",
        "bad-utf8": b"\xc0\xaf\xed\xa0\x80\xf5\xff\xe2\x82",
        "overlong-csi": b"\x1b[" + b"1;" * 40 + b"A",
        "controls": b"\x00\x08\x7f\x0a\x0d\x09abc",
        "unknown": b"\x1b[?25h\x1b[200~\x1b[1;99A\x1b]0;t\x07",
    }
    for name, data in keys.items():
        write("key_decoder", name, b"\x07" + data)
        write("key_decoder", name + "-split", b"\x00" + data)
    write("key_decoder", "paused-split", b"\x08\x1b[1;5D\x1bOP")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    mkdb = sys.argv[1]
    dbs = [generated(mkdb, 1), generated(mkdb, 2), generated(mkdb, 3, extra=("--root-number", "7"))]
    header_seeds(dbs)
    name_file_seeds(dbs)
    records_seeds(dbs)
    change_list_seeds()
    dictionary_seeds()
    key_decoder_seeds()


if __name__ == "__main__":
    main()
