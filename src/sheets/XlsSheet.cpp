// A legacy .xls workbook (BIFF), read through FreeXL, which gives texts in UTF-8 and dates
// already as "YYYY-MM-DD" texts.

#include "sheets/CellText.h"
#include "sheets/Sheet.h"

#include <QFile>

#include <freexl.h>

namespace Sheets {

namespace {

    QString cellText(const FreeXL_CellValue& cell)
    {
        // Doubles go through numberText, so whole values lose their fraction. FreeXL already gives
        // dates and times as text. Any other type, such as an empty or error cell, gives empty
        // text.
        switch (cell.type) {
        case FREEXL_CELL_INT:
            return QString::number(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return QString::fromUtf8(cell.value.text_value);
        default:
            return QString();
        }
    }

} // namespace

bool readXls(const QString& path, Sheet* sheet, QString* cause)
{
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        // The handle is closed on every return path, including a failed open.
        freexl_close(handle);
        *cause = QStringLiteral("不是有效的 .xls 工作簿，或已加密");
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Index 0 selects the first worksheet.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        *cause = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    // Every row is made present up front, so rows[r] stays spreadsheet row r+1 even when the row
    // is empty.
    sheet->rows.resize(int(rows));
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList& cells = sheet->rows[int(r)];
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            const QString text
                = freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK ? cellText(cell) : QString();
            // Empty cells are skipped, and a row is padded only up to its last non-empty cell, so
            // trailing empty cells are absent and a row with no text stays an empty list.
            if (text.isEmpty())
                continue;
            while (cells.size() <= c)
                cells << QString();
            cells[c] = text;
        }
    }
    freexl_close(handle);
    return true;
}

} // namespace Sheets
