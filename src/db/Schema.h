#pragma once
// The tables of the card database and the columns later versions added. One table of data
// serves both the creation of a new file and the upgrade of an older one.

#include <QString>
#include <QStringList>
#include <QVector>

class QSqlDatabase;
struct sqlite3;

// The SQLite connection behind a QtSql connection; null for another driver.
sqlite3* sqliteHandle(const QSqlDatabase& db);

struct ColumnDef {
    QString name;
    QString type; // "varchar(20)", "varchar(200)" for upgrade columns; TEXT for the others
};

struct TableDef {
    QString name; // as the table is created
    QString upgradeName; // as the upgrade statements name it
    QStringList baseColumns;
    QVector<ColumnDef> upgradeColumns; // in upgrade order
    // A table of our own beyond the card database's design: an older file lacks it and is still
    // a card database; the upgrade adds it.
    bool ownTable = false;
};

// In creation order, which is also the order of the upgrade.
const QVector<TableDef>& schemaTables();

// Their names, in the same order.
QStringList schemaTableNames();

struct IndexDef {
    QString name; // part of the stored format
    QString table;
    QStringList columns;
    bool unique; // on the columns that identify a row; otherwise it only makes reading faster
    // Over the column read as a whole number (numberExpression) rather than its text: numbers
    // kept as text sort and search as numbers through it.
    bool asNumber = false;
};

// The unique indexes, then the lookup indexes.
const QVector<IndexDef>& schemaIndexes();

// The type and default of a column as the schema declares it ("TEXT", "varchar(20)", ...);
// empty when the table has no such column (names compared as SQLite compares them).
QString columnType(const TableDef& table, const QString& column);
// "CREATE TABLE name" with the integer key first, then the column definitions given (each a
// quoted name and its type).
QString createTableSql(const QString& name, const QStringList& columnDefinitions);
// The same with every column of the table, identifiers quoted.
QString createTableSql(const TableDef& table);
// A text column read as a whole number, exactly as the number indexes are made over it: a
// statement is served by such an index only when it spells the expression the same way.
// A qualifier names the table as the statement calls it ("a" gives CAST(a."卡号" AS INTEGER)).
QString numberExpression(const QString& column, const QString& qualifier = QString());
// "CREATE [UNIQUE] INDEX", identifiers quoted; a lookup index only where it is missing.
QString createIndexSql(const IndexDef& index);
