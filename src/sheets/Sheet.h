#pragma once
// A spreadsheet read into the texts of its first sheet: .xlsx, legacy .xls, and CSV/TSV text in
// UTF-8 (with or without a byte-order mark), UTF-16 with a byte-order mark, or GB18030/GBK.
// Rows keep the places the spreadsheet gives them (rows[0] is row 1), empty rows included.

#include <QString>
#include <QStringList>
#include <QVector>

namespace Sheets {

// How a text file's bytes are read: detected (a byte-order mark, else UTF-8 when the bytes are
// valid UTF-8, else GB18030), or as the user says.
enum class Encoding { Detect, Utf8, Gb18030 };
// "utf-8"/"utf8", "gb18030"/"gbk"/"gb2312" (any case); false for another name.
bool encodingFromName(const QString& name, Encoding* encoding);

struct Sheet {
    QVector<QStringList> rows;
    QString encoding; // of a text file, the encoding it was read in ("UTF-8", "GB18030"); else empty
};

// Reads the first sheet of the file, chosen by its extension (.xlsx, .xls, .csv, .tsv, .txt).
// Dates and times that the workbook keeps as numbers are given as "yyyy-MM-dd", "HH:mm:ss" or
// both; whole numbers without a decimal point. Returns false with *error naming the file and
// the cause.
bool read(const QString& path, Sheet* sheet, QString* error = nullptr, Encoding encoding = Encoding::Detect);

// The parts, for callers that hold the bytes already.
bool readXlsx(const QString& path, Sheet* sheet, QString* cause);
bool readXls(const QString& path, Sheet* sheet, QString* cause);
// Text: cells separated by tabs, commas or semicolons (whichever the first line has most of,
// outside quotes); a cell that begins with a double quote may hold separators, line breaks and ""
// for a quote, and a quote further into a cell is an ordinary character.
void readText(const QByteArray& bytes, Encoding encoding, Sheet* sheet);

// The column letters of a 0-based column index ("A", "AB"), as the spreadsheet names columns.
QString columnName(int column);

} // namespace Sheets
