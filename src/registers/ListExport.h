#pragma once
// Lists exported for the office's spreadsheet programs: a real workbook (.xlsx) with one header
// row and one row per list row, or UTF-8 tab-separated text for scripts. Every list is written
// here, so that every export checks its writes the same way: a file is written whole or not at
// all, and a failure names its cause.

#include <QStringList>
#include <QVector>

#include <memory>

namespace ListExport {

// "<listName><yyyy-MM-dd HHmmss>.<extension>" in the folder of the open database, the time
// read from the program's clock ("发卡记录2026-12-12 093005.xlsx").
QString pathNextToDatabase(const QString& listName, const QString& extension = QStringLiteral("xlsx"));

// Whether the column of this head holds numbers (序号, 编号, card numbers, counts): in a
// workbook its cells that read as whole numbers are number cells; any other cell is text.
bool isNumberColumn(const QString& head);

// Whether the column of this head holds moments ("yyyy-MM-dd HH:mm" or with seconds): in a
// workbook such cells are date cells, shown as the list shows them.
bool isDateColumn(const QString& head);

// One sheet: the header row frozen, number and date columns as above, every other cell a text, each
// column wide enough for its longest text. false with *error ("无法写入文件：<path>（<cause>）")
// when the file cannot be written; no partial file is left behind.
bool writeXlsx(const QString& path, const QStringList& header, const QVector<QStringList>& rows,
    QString* error = nullptr);

// UTF-8 with a byte-order mark, cells separated by tabs, one line a row, the header first.
// Tabs and line breaks inside a cell become spaces so that every row stays one line. Fails as
// writeXlsx does.
bool writeTsv(const QString& path, const QStringList& header, const QVector<QStringList>& rows,
    QString* error = nullptr);

enum class Format { Xlsx, Tsv };

// A list written a row at a time, for lists too long to be held whole: the workbook is built in
// libxlsxwriter's constant-memory mode, the text written as it comes, both in a file beside the
// target that takes its place once finished. A writer dropped unfinished leaves no file.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Starts the file with its header row; false with *error as writeXlsx gives it.
    bool open(const QString& path, Format format, const QStringList& header, QString* error = nullptr);
    bool addRow(const QStringList& cells, QString* error = nullptr);
    // Finishes the file and puts it in its place.
    bool finish(QString* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace ListExport
