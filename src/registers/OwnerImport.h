#pragma once
// Owners imported from a spreadsheet (.xlsx, .xls, CSV/TSV) and the owner register exported as
// one: the columns are mapped to the owner sheet's heads by their headers, a dry run checks every
// row with the owner register's own rules, and the import adds every row or none.

#include "cards/Records.h"
#include "sheets/Sheet.h"

#include <QMap>
#include <QStringList>
#include <QVector>

namespace OwnerImport {

// Sheet header -> owner sheet head; an empty head leaves the column out.
using Mapping = QMap<QString, QString>;

// A sheet read for import, with its columns mapped.
struct Source {
    Sheets::Sheet sheet;
    int headerRow = 0; // index into sheet.rows; the spreadsheet's row headerRow + 1
    QStringList headers; // the header row's cells
    QStringList heads; // for each column, the head it is mapped to; empty: left out
};

// The heads a column can be mapped to, the empty head ("不导入") first.
QStringList headChoices();

// Reads the file (encoding "" detects it; otherwise a name Sheets::encodingFromName takes) and
// maps its columns: a header the remembered mapping holds as it was remembered, any other by
// OwnerSheet::headOf. The header row is the first row among the first ten that has a header
// mapped (else the first row that is not empty). False with *error when the file cannot be read
// or the encoding is unknown.
bool open(const QString& path, const QString& encoding, Source* source, QString* error = nullptr);
// Lays a mapping over the columns: a header it holds gets its head (a head OwnerSheet::headOf
// takes, or empty). False with *error naming the first value that is no head.
bool applyMapping(const Mapping& mapping, Source* source, QString* error = nullptr);
// A mapping from a JSON file, {"header": "head", ...}. False with *error.
bool readMappingFile(const QString& path, Mapping* mapping, QString* error = nullptr);

// The mapping remembered from the last import into the open database (kept in a JSON file beside
// it, mappingFilePath()); empty when there is none.
Mapping rememberedMapping();
QString mappingFilePath();

// One fault of the dry run: the sheet's row (0 for the sheet as a whole), the head of the column
// and the message.
struct Problem {
    int row = 0;
    QString head;
    QString message;
    QString text() const; // "第N行 <head>: <message>"
};

struct DryRun {
    QStringList leftOut; // the columns not imported, by letter and header
    QVector<Problem> problems;
    QVector<Owner> owners; // what would be added, numbers proposed included
    QVector<int> rows; // the sheet's row of each owner
    int proposed = 0; // how many numbers were proposed
    bool ok() const { return problems.isEmpty() && !owners.isEmpty(); }
    // The lines to show: the columns left out, every problem, and what an import would do.
    QStringList report() const;
};

// Checks every row that is not empty below the header: its cells become an owner (the first cell
// that does not convert is the row's problem), rows without 卡号 get the register's proposals
// (numbers the sheet gives are kept free), and the register checks every owner as it would add it.
DryRun dryRun(const Source& source);

// The dry run, then, when it found nothing, every owner added in one transaction and the mapping
// remembered. False with *error (the dry run's report when it found problems); *message says how
// many owners were imported.
bool import(const Source& source, QString* message, QString* error = nullptr);

// Every owner of the register in table order under the owner sheet's heads (the elevator columns
// up to the highest slot an owner uses), as a workbook or as UTF-8 text with tabs, written to path
// or, when it is empty, next to the database as "业主<yyyy-MM-dd HHmmss>". False with *error.
bool exportOwners(bool tsv, const QString& path, QString* message, QString* error = nullptr);

} // namespace OwnerImport
