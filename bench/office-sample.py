#!/usr/bin/python3
"""Builds a spreadsheet equivalent to a sample bar list, for timing a spreadsheet
program's PDF export against bartally-cli print-pdf on the same list.

    bench/office-sample.py LIST.tsv PICTURES OUT.xlsx

LIST.tsv is `bartally-cli dump` of the list, PICTURES the folder `make_sample --pictures`
wrote. The workbook holds the printed columns (row number to remarks) with the list's
widths, the taller rows and the pictures of the shape rows, and prints as the list does:
landscape A4, fitted to one page wide, the caption row on every page, the same header
and footer. Needs python3-openpyxl.
"""

import os
import sys

from openpyxl import Workbook
from openpyxl.drawing.image import Image
from openpyxl.styles import Alignment, Border, Font, Side

WIDTHS = [4, 9, 14, 5, 5, 20, 28, 10, 7, 8, 7, 9, 8]  # characters, columns 0-12


def unescape(field):
    return (field.replace("\\t", "\t").replace("\\r", "\r").replace("\\n", "\n")
            .replace("\\\\", "\\"))


def main(tsv, pictures, out):
    wb = Workbook()
    ws = wb.active
    ws.title = "下料单"
    thin = Side(style="thin")
    border = Border(left=thin, right=thin, top=thin, bottom=thin)
    font = Font(name="宋体", size=10)
    with open(tsv, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f]
    last = 0
    for r, fields in enumerate(rows):
        if any(fields[1:13]):
            last = r
    for r, fields in enumerate(rows[: last + 1]):
        for c in range(13):
            value = unescape(fields[c]) if c < len(fields) else ""
            if c == 0 and r > 0:
                value = r
            if c == 5:
                value = ""
            cell = ws.cell(row=r + 1, column=c + 1, value=value if value != "" else None)
            cell.font = font
            cell.border = border
            cell.alignment = Alignment(vertical="center", wrap_text=c in (2, 6, 9))
        picture = os.path.join(pictures, f"{r}.png")
        if r > 0 and os.path.exists(picture):
            image = Image(picture)
            image.width, image.height = image.width * 0.7, image.height * 0.7
            ws.add_image(image, f"F{r + 1}")
            ws.row_dimensions[r + 1].height = 45
    for c, width in enumerate(WIDTHS):
        ws.column_dimensions[chr(ord("A") + c)].width = width
    ws.print_title_rows = "1:1"
    ws.page_setup.orientation = "landscape"
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.oddHeader.center.text = "钢筋断料明细表"
    ws.oddHeader.left.text = "工程名称："
    ws.oddHeader.right.text = "第&P页 共&N页"
    ws.oddFooter.right.text = "编制日期:&D"
    wb.save(out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
