#!/usr/bin/env python3
"""Reads an XLSX file back with openpyxl and prints what a spreadsheet sees
as JSON: for each cell its value and type, its number format, and for the
workbook the frozen panes. `count` mode reads in read-only mode and prints
only the row count and the last two rows."""
import datetime
import json
import sys

import openpyxl


def cell_value(value):
    if value is None:
        return None
    if isinstance(value, datetime.datetime):
        return {"datetime": value.isoformat()}
    if isinstance(value, datetime.time):
        return {"time": value.isoformat()}
    if isinstance(value, datetime.timedelta):
        return {"seconds": value.total_seconds()}
    if isinstance(value, (int, float)):
        return {"number": value}
    return {"text": str(value)}


def main(path, mode):
    if mode == "count":
        sheet = openpyxl.load_workbook(path, read_only=True, data_only=True).worksheets[0]
        count = 0
        last = []
        for row in sheet.iter_rows(values_only=True):
            count += 1
            last = (last + [[cell_value(v) for v in row]])[-2:]
        print(json.dumps({"rows": count, "last": last}))
        return
    formulas = openpyxl.load_workbook(path).worksheets[0]
    values = openpyxl.load_workbook(path, data_only=True).worksheets[0]
    rows = []
    for formula_row, value_row in zip(formulas.iter_rows(), values.iter_rows()):
        rows.append([{"value": cell_value(v.value), "formula": f.value if f.data_type == "f" else None,
                      "format": f.number_format, "bold": bool(f.font and f.font.b)}
                     for f, v in zip(formula_row, value_row)])
    print(json.dumps({"title": formulas.title, "freeze": formulas.freeze_panes, "rows": rows}))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "full")
