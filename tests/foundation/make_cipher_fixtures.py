#!/usr/bin/python3
"""Writes the cipher test cases from the byte format alone (not from the C++ code).

One case per line, fields separated by one blank, "-" for empty:
name key compression integrity random plain cipher error encipher
key is hexadecimal; compression 0 if smaller, 1 always, 2 never; integrity 0 none, 1 CRC-16,
2 SHA-1; random, plain and cipher are hexadecimal bytes; plain is what deciphering gives;
error is the error state after deciphering; encipher 1 means enciphering plain with this key,
these modes and this random byte gives cipher exactly.

usage: make_cipher_fixtures.py OUTPUT
"""
import hashlib
import struct
import sys
import zlib

FLAG_COMPRESSED, FLAG_CRC16, FLAG_SHA1 = 0x01, 0x02, 0x04
IF_SMALLER, ALWAYS, NEVER = 0, 1, 2
NO_CHECK, CRC16, SHA1 = 0, 1, 2


def crc16_x25(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


assert crc16_x25(b"123456789") == 0x906E


def key_bytes(key):
    return [(key >> (8 * i)) & 0xFF for i in range(8)]


def chain(key, body):
    kb = key_bytes(key)
    out = bytearray()
    prev = 0
    for i, b in enumerate(body):
        c = b ^ kb[i % 8] ^ prev
        out.append(c)
        prev = c
    return bytes(out)


def qt_compress(data):
    return struct.pack(">I", len(data)) + zlib.compress(data, 9)


def check_bytes(integrity, payload):
    if integrity == CRC16:
        return FLAG_CRC16, struct.pack(">H", crc16_x25(payload))
    if integrity == SHA1:
        return FLAG_SHA1, hashlib.sha1(payload).digest()
    return 0, b""


def encipher(key, compression, integrity, random, plain):
    flags, payload = 0, plain
    if compression != NEVER:
        compressed = qt_compress(plain)
        if compression == ALWAYS or len(compressed) < len(plain):
            flags, payload = FLAG_COMPRESSED, compressed
    check_flag, check = check_bytes(integrity, payload)
    return bytes([3, flags | check_flag]) + chain(key, bytes([random]) + check + payload)


def raw(key, version, flags, body):
    """Cipher bytes for a body given before chaining (random byte included)."""
    return bytes([version, flags]) + chain(key, body)


KEY = 0x0123456789ABCDEF
OTHER = 0x0F1E2D3C4B5A6978
TEXT = b"The quick brown fox jumps over the lazy dog"
LONG = b"shutter " * 64
rows = []


def add(name, key, compression, integrity, random, plain, cipher, error, enc):
    rows.append((name, "%x" % key, str(compression), str(integrity), "%02x" % random,
                 plain.hex() or "-", cipher.hex() or "-", str(error), "1" if enc else "0"))


def good(name, key, compression, integrity, random, plain):
    add(name, key, compression, integrity, random, plain,
        encipher(key, compression, integrity, random, plain), 0, True)


for c, cname in ((IF_SMALLER, "ifsmaller"), (ALWAYS, "always"), (NEVER, "never")):
    for i, iname in ((NO_CHECK, "nocheck"), (CRC16, "crc16"), (SHA1, "sha1")):
        good("%s-%s" % (cname, iname), KEY, c, i, 0x5A, TEXT)
good("key-zero", 0, IF_SMALLER, CRC16, 0x5A, TEXT)
good("random-00", KEY, IF_SMALLER, CRC16, 0x00, TEXT)
good("random-ff", KEY, IF_SMALLER, CRC16, 0xFF, TEXT)
good("short-incompressible", KEY, IF_SMALLER, CRC16, 0x11, b"hi!")
good("long-repetitive", KEY, IF_SMALLER, CRC16, 0x22, LONG)
good("compressed-sha1", KEY, ALWAYS, SHA1, 0x33, LONG)

sha = encipher(KEY, IF_SMALLER, SHA1, 0x44, TEXT)
add("sha1-other-key", OTHER, IF_SMALLER, SHA1, 0x44, b"", sha, 3, False)

crc = bytearray(encipher(KEY, NEVER, CRC16, 0x55, TEXT))
crc[10] ^= 0x08
add("flipped-bit", KEY, NEVER, CRC16, 0x55, b"", bytes(crc), 3, False)

v2 = bytearray(encipher(KEY, NEVER, CRC16, 0x66, TEXT))
v2[0] = 2
add("version-2", KEY, NEVER, CRC16, 0x66, b"", bytes(v2), 2, False)

# Flags cleared on a CRC cipher: the check bytes come out as part of the data.
cleared = bytearray(encipher(KEY, NEVER, CRC16, 0x77, TEXT))
cleared[1] = 0
add("flags-cleared", KEY, NEVER, CRC16, 0x77, struct.pack(">H", crc16_x25(TEXT)) + TEXT,
    bytes(cleared), 0, False)

# Unknown flag bits are ignored.
unknown = bytearray(encipher(KEY, NEVER, CRC16, 0x78, TEXT))
unknown[1] |= 0x08
add("unknown-flag", KEY, NEVER, CRC16, 0x78, TEXT, bytes(unknown), 0, False)

add("crc-body-too-short", KEY, NEVER, CRC16, 0x79, b"",
    raw(KEY, 3, FLAG_CRC16, bytes([0x79, 0x01])), 3, False)
add("sha1-body-too-short", KEY, NEVER, SHA1, 0x7A, b"",
    raw(KEY, 3, FLAG_SHA1, bytes([0x7A]) + b"x" * 19), 3, False)

# Validly checked payloads whose stated length lies: refused as failing their check.
big_claim = struct.pack(">I", 2 * 1024 * 1024) + zlib.compress(b"hello", 9)
add("claims-2mib", KEY, ALWAYS, CRC16, 0x7B, b"",
    raw(KEY, 3, FLAG_COMPRESSED | FLAG_CRC16,
        bytes([0x7B]) + struct.pack(">H", crc16_x25(big_claim)) + big_claim), 3, False)
small_claim = struct.pack(">I", 16) + zlib.compress(b"\0" * (2 * 1024 * 1024), 9)
add("inflates-2mib", KEY, ALWAYS, CRC16, 0x7C, b"",
    raw(KEY, 3, FLAG_COMPRESSED | FLAG_CRC16,
        bytes([0x7C]) + struct.pack(">H", crc16_x25(small_claim)) + small_claim), 3, False)

with open(sys.argv[1], "w", encoding="ascii", newline="\n") as out:
    for row in rows:
        out.write(" ".join(row) + "\n")
