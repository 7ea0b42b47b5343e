#!/usr/bin/python3
# Makes the spreadsheets the sheet tests read, as an office's programs save them: run it in this
# folder with Debian's python3 and python3-xlwt. The workbooks are kept in the repository.
import datetime
import zipfile

import xlwt

# owners.xlsx: a title row above the header, shared strings with a rich run and a phonetic run,
# an inline string, a date in a built-in and in a Chinese custom format, a time, an empty row,
# a row with gaps, and the sheet's part under a name of its own found through the relations.
SHARED = [
    "卡号", "姓名", "住址", "电话", "有效日期", "起始时间", "门牌号",
    '<r><t>张</t></r><r><rPr><b/></rPr><t>三</t></r><rPh sb="0" eb="1"><t>zhang</t></rPh>',
    "1栋101", "0201", "业主名单",
]


def si(text):
    return "<si>" + (text if text.startswith("<r>") else "<t>" + text + "</t>") + "</si>"


def cell(ref, kind, value, style=None):
    s = f' s="{style}"' if style is not None else ""
    if kind == "s":
        return f'<c r="{ref}" t="s"{s}><v>{value}</v></c>'
    if kind == "inline":
        return f'<c r="{ref}" t="inlineStr"{s}><is><t>{value}</t></is></c>'
    return f'<c r="{ref}"{s}><v>{value}</v></c>'


def serial(day):
    return (day - datetime.date(1899, 12, 30)).days


rows = {
    1: [cell("A1", "s", 10)],
    2: [cell(f"{c}2", "s", i) for i, c in enumerate("ABCDEFG")],
    3: [cell("A3", "n", 7), cell("B3", "s", 7), cell("C3", "s", 8), cell("D3", "n", 13800000000),
        cell("E3", "n", serial(datetime.date(2027, 1, 31)), 1), cell("F3", "n", 0.3125, 3),
        cell("G3", "s", 9)],
    5: [cell("B5", "inline", "李四"), cell("E5", "n", serial(datetime.date(2028, 2, 29)), 2),
        cell("G5", "n", 2.5)],
}
sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
         '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
         + "".join(f'<row r="{r}">' + "".join(cells) + "</row>" for r, cells in rows.items())
         + "</sheetData></worksheet>")
styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
          '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          '<numFmts count="1"><numFmt numFmtId="176" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>'
          '<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="176"/><xf numFmtId="20"/></cellXfs>'
          "</styleSheet>")
shared = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
          '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          + "".join(si(t) for t in SHARED) + "</sst>")
workbook = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheets><sheet name="业主" sheetId="1" r:id="rId7"/></sheets></workbook>')
relations = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
             'Target="worksheets/owners.xml"/></Relationships>')
with zipfile.ZipFile("owners.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("xl/workbook.xml", workbook)
    z.writestr("xl/_rels/workbook.xml.rels", relations)
    z.writestr("xl/worksheets/owners.xml", sheet)
    z.writestr("xl/sharedStrings.xml", shared)
    z.writestr("xl/styles.xml", styles)

# owners.xls: the same kinds of cells in a legacy workbook.
book = xlwt.Workbook(encoding="utf-8")
ws = book.add_sheet("业主")
for c, head in enumerate(["卡号", "姓名", "住址", "电话", "有效日期", "起始时间", "门牌号"]):
    ws.write(0, c, head)
ws.write(1, 0, 7)
ws.write(1, 1, "张三")
ws.write(1, 2, "1栋101")
ws.write(1, 3, 13800000000)
ws.write(1, 4, datetime.date(2027, 1, 31), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
ws.write(1, 5, datetime.time(7, 30), xlwt.easyxf(num_format_str="hh:mm:ss"))
ws.write(1, 6, "0201")
ws.write(3, 1, "李四")
ws.write(3, 6, 2.5)
book.save("owners.xls")

# owners-gbk.csv: as Chinese Excel saves "CSV (逗号分隔)": GB18030, CRLF, a quoted cell.
with open("owners-gbk.csv", "wb") as f:
    f.write('卡号,姓名,住址\r\n7,张三,"1栋,101"\r\n'.encode("gb18030"))
