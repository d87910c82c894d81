#!/usr/bin/python3
# Makes the spreadsheet fixtures of the import tests: list.xlsx by openpyxl, then
# list-lo.xlsx and list.xls converted from it by LibreOffice (which also stores the
# results of the formula cells). Run here; the outputs are checked in.
import datetime
import os
import shutil
import subprocess
import tempfile

from openpyxl import Workbook

wb = Workbook()
ws = wb.active
ws.title = "下料单"
ws["A1"] = "某住宅楼钢筋下料单"
ws.merge_cells("A1:I1")
ws["A2"] = "工程名称：3号楼"
ws["F2"] = datetime.date(2026, 12, 1)
ws.append(["编号", "构件名称", "级别", "直径\n(mm)", "下料长度（mm）", "构件数", "单件根数", "备注", "重量"])
rows = [
    ["1", "KL1", "HRB400", 25, 6000, 2, 4, None, 46.2],
    [2, "KL1", "三级", 20, 5450.5, 2, 3, None, None],
    [3, "KZ1", "HPB300", 8, 1500, 10, "2*4+1", "箍筋", None],
    [4, "LB1", None, "C12", "=2800+200", 1, 20, None, None],
    [5, "Q1", "Ⅱ", "abc", 2800, 1, 5, "直径待定", None],
    [None] * 9,
    ["合计", None, None, None, None, None, None, None, 46.2],
]
for r in rows:
    ws.append(r)
ws.merge_cells("B4:B5")  # a member written once for two rows: counts once
other = wb.create_sheet("说明")
other["A1"] = "本表由施工单位提供"
wb.save("list.xlsx")

with tempfile.TemporaryDirectory() as tmp:
    for target, name in (("xlsx", "list-lo.xlsx"), ("xls", "list.xls")):
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/profile",
                        "--convert-to", target, "--outdir", tmp, "list.xlsx"], check=True,
                       stdout=subprocess.DEVNULL)
        shutil.move(os.path.join(tmp, "list." + target), name)

# A workbook whose sheet unpacks to 300 MB of blanks from a few hundred KB.
import zipfile
with zipfile.ZipFile("bomb.xlsx", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr("xl/workbook.xml", '<workbook xmlns:r="r"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr("xl/worksheets/sheet1.xml", "<worksheet>" + " " * (300 << 20) + "</worksheet>")

# A workbook whose first sheet is a note without captions, the list on the second, its
# lengths in metres without saying so.
wb = Workbook()
ws = wb.active
ws.title = "说明"
ws["A1"] = "本表由施工单位提供"
ws = wb.create_sheet("钢筋")
ws.append(["编号", "级别", "直径", "长度", "根数"])
ws.append(["1", "HRB400", 12, 6.5, 10])
ws.append(["2", "HPB300", 8, 1.25, 4])
wb.save("notes-first.xlsx")

# damaged.xls is not made here: it is an input the fuzz target fuzz_xls found, list.xls
# with sectors shifted and cut short.
