#!/usr/bin/env python3
"""Reads an export back with Python's own csv and json modules, as an independent reader would,
and prints what it found as JSON: rows of cell texts for CSV/TSV; for JSON the variables as they
stand and every row cell as {"bits": the double's 16 hex digits}, {"text": …} or {"missing": …}.
A SAS transport file is read by pandas and printed as lines of comma-separated cells."""
import csv
import json
import math
import re
import struct
import sys


def read_delimited(path, delimiter):
    with open(path, encoding="utf-8-sig", newline="") as handle:
        return list(csv.reader(handle, delimiter=delimiter, strict=True))


def normalised(cell):
    if cell is None:
        return {"missing": "."}
    if isinstance(cell, bool):
        raise ValueError("a boolean in a row")
    if isinstance(cell, (int, float)):
        return {"bits": struct.pack(">d", float(cell)).hex()}
    if isinstance(cell, str):
        return {"text": cell}
    if isinstance(cell, dict) and list(cell) == ["missing"]:
        return {"missing": cell["missing"]}
    raise ValueError("unexpected cell %r" % (cell,))


def read_json(path):
    with open(path, "rb") as handle:
        raw = handle.read()
    if not raw.startswith(b"\xef\xbb\xbf"):
        raise ValueError("no byte order mark")
    document = json.loads(raw[3:].decode("utf-8"))
    if list(document) != ["variables", "rows"]:
        raise ValueError("members are %r" % (list(document),))
    return {"variables": document["variables"],
            "rows": [[normalised(cell) for cell in row] for row in document["rows"]]}


ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def workbook_cell(value):
    if value is None:
        return {"text": ""}
    if isinstance(value, bool):
        raise ValueError("a boolean cell")
    if isinstance(value, (int, float)):
        return {"bits": struct.pack(">d", float(value)).hex()}
    if isinstance(value, str):
        # Spreadsheet programs undo the _xHHHH_ escapes of OOXML once, as done here.
        return {"text": ESCAPE.sub(lambda match: chr(int(match.group(1), 16)), value)}
    raise ValueError("unexpected cell %r" % (value,))


def read_workbook(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    result = {"sheets": book.sheetnames}
    for name in book.sheetnames:
        result[name] = [[workbook_cell(value) for value in row]
                        for row in book[name].iter_rows(values_only=True)]
    return result


def transport_cell(value):
    if isinstance(value, bytes):
        return value.decode("utf-8")
    if isinstance(value, float) and math.isnan(value):
        return "nan"
    # pandas reads IBM's zero as its smallest number, 5.4E-79.
    return format(0.0 if abs(value) < 1e-78 else value, ".15g")


def print_transport(path):
    import pandas
    frame = pandas.read_sas(path, format="xport")
    lines = [",".join(frame.columns)]
    for row in frame.itertuples(index=False):
        lines.append(",".join(transport_cell(value) for value in row))
    sys.stdout.write("\n".join(lines) + "\n")


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "xpt":
        print_transport(path)
        return
    if kind == "csv":
        result = read_delimited(path, ",")
    elif kind == "tsv":
        result = read_delimited(path, "\t")
    elif kind == "xlsx":
        result = read_workbook(path)
    else:
        result = read_json(path)
    json.dump(result, sys.stdout, ensure_ascii=True)


main()
