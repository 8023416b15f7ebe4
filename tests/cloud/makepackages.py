#!/usr/bin/python3
"""Writes the zip data packages of the package tests into OUTDIR (no binaries in the tree).

usage: makepackages.py OUTDIR
"""
import io
import os
import sys
import zipfile


def write(out, name, entries):
    """entries: (name, bytes) pairs, or ZipInfo/bytes pairs for special entries."""
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(entry, data)


def stored(name, data):
    info = zipfile.ZipInfo(name)
    info.compress_type = zipfile.ZIP_STORED
    return info, data


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    folder = zipfile.ZipInfo("Products/")
    folder.external_attr = 0o40755 << 16
    write(out, "catalogue.zip", [
        (folder, b""),
        ("Products/Blind.csv", b"width,drop,price\n600,900,120.50\n"),
        ("tiny.txt", b"abc"),
        ("empty.txt", b""),
    ])
    write(out, "catalogue2.zip", [
        ("Products/Blind.csv", b"width,drop,price\n600,900,130.00\n"),
        ("Products/Shutter.ini", b"[General]\nname=Shutter\n"),
    ])

    values = (b"[General]\nflagYes=YES\nflagNo=No\nmode=maybe\n")
    edi = (b"[General]\nediEnabled=1\nediRemote=supplier-host\n")
    write(out, "cfg.zip", [("values.cfg", values), ("edi.cfg", edi)])

    for i, name in enumerate(["../evil", "/abs", "a/../../b", "C:/x", "a\\b", "a/./b"]):
        write(out, "name%d.zip" % i, [("ok.txt", b"fine"), (name, b"hostile")])

    link = zipfile.ZipInfo("link")
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    write(out, "symlink.zip", [(link, b"/etc/passwd")])

    # Over the caps that the tests lower to 1000 bytes and 3 entries.
    write(out, "bigbytes.zip", [("one.csv", b"x" * 600), ("two.csv", b"y" * 600)])
    write(out, "manyentries.zip", [("e%d.txt" % i, b"entry") for i in range(4)])

    # A file in the way of a folder another entry needs.
    write(out, "blocked.zip", [("a", b"file"), ("a/b", b"under a file")])

    whole = io.BytesIO()
    with zipfile.ZipFile(whole, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Products/Blind.csv", b"w,d\n" * 200)
    data = whole.getvalue()
    with open(os.path.join(out, "truncated.zip"), "wb") as f:
        f.write(data[: len(data) // 2])

    # A stored entry whose content no longer matches its checksum.
    bad = io.BytesIO()
    with zipfile.ZipFile(bad, "w") as z:
        info, content = stored("bad.txt", b"good content here")
        z.writestr(info, content)
    raw = bytearray(bad.getvalue())
    at = raw.find(b"good content here")
    raw[at] = ord("G")
    with open(os.path.join(out, "badcrc.zip"), "wb") as f:
        f.write(bytes(raw))

    with open(os.path.join(out, "nine.bin"), "wb") as f:
        f.write(b"123456789")
    with open(os.path.join(out, "ten.bin"), "wb") as f:
        f.write(b"0123456789")
    return 0


if __name__ == "__main__":
    sys.exit(main())
