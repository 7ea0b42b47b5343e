#pragma once
// Lists exported for the office's spreadsheet programs: a real workbook (.xlsx) with one header
// row and one row per list row, every cell text, or UTF-8 tab-separated text for scripts.

#include <QStringList>
#include <QVector>

namespace ListExport {

// "<listName><yyyy-MM-dd HHmmss>.<extension>" in the folder of the open database, the time
// read from the program's clock ("发卡记录2026-12-12 093005.xlsx").
QString pathNextToDatabase(const QString& listName, const QString& extension = QStringLiteral("xlsx"));

// One sheet: the header row frozen, every cell a text, each column wide enough for its
// longest text. false with *error when the file cannot be written.
bool writeXlsx(const QString& path, const QStringList& header, const QVector<QStringList>& rows,
    QString* error = nullptr);

// UTF-8 with a byte-order mark, cells separated by tabs, one line a row, the header first.
// Tabs and line breaks inside a cell become spaces so that every row stays one line.
bool writeTsv(const QString& path, const QStringList& header, const QVector<QStringList>& rows,
    QString* error = nullptr);

} // namespace ListExport
