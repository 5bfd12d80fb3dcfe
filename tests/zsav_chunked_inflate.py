#!/usr/bin/env python3
"""Reads the compressed rows of a .zsav as PSPP does: from their first byte in chunks of a fixed
size, each chunk handed to zlib's inflate with a 16 KiB output buffer, a call that yields nothing
before its stream ends taken as damage. Prints, as JSON, for each chunk size the bytes inflated
and the offset of the first call that yielded nothing (null when none did)."""
import json
import struct
import sys
import zlib

OUTPUT_BUFFER = 16384


def compressed_area(data):
    # The zlib header follows the dictionary's end record (999) and its filler, and starts with
    # its own offset.
    at = data.find(struct.pack("<i", 999))
    while at >= 0:
        header = at + 8
        if header + 24 <= len(data) and struct.unpack_from("<q", data, header)[0] == header:
            _, trailer, _ = struct.unpack_from("<qqq", data, header)
            return header + 24, trailer
        at = data.find(struct.pack("<i", 999), at + 1)
    raise SystemExit("no zlib header")


def read_in_chunks(data, begin, end, chunk):
    position = begin
    stream = zlib.decompressobj()
    pending = b""
    inflated = 0
    while True:
        if not pending:
            size = min(chunk, end - position)
            if size == 0:
                return inflated, None
            pending = data[position:position + size]
            position += size
        if stream.eof:
            stream = zlib.decompressobj()
        output = stream.decompress(pending, OUTPUT_BUFFER)
        pending = stream.unused_data if stream.eof else stream.unconsumed_tail
        inflated += len(output)
        if not output and not stream.eof:
            return inflated, position - len(pending)


def main():
    data = open(sys.argv[1], "rb").read()
    begin, end = compressed_area(data)
    results = {}
    for chunk in (int(size) for size in sys.argv[2:]):
        inflated, stopped = read_in_chunks(data, begin, end, chunk)
        results[str(chunk)] = {"inflated": inflated, "stopped": stopped}
    json.dump(results, sys.stdout)


main()
