#pragma once
// The card database: one SQLite file, every value text, every identifier quoted, every value
// a bound parameter. One connection for the life of the process.

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>

#include <functional>

class QSqlError;
class QSqlQuery;

namespace Db {

// Opens the file, creating it with every table, every column and one config row when it does
// not exist yet (readable by its owner only). Only the window's first start and "db init" may
// create a file. Returns false with *error on failure.
bool open(const QString& path, QString* error = nullptr);
// Opens a file that exists; a missing file gives "数据库文件不存在：PATH" and nothing is created.
bool openExisting(const QString& path, QString* error = nullptr);
void close();
bool isOpen();
QSqlDatabase connection();

// The cause of a failure in the operator's words: a database held by another program, a
// missing table or column, a file that is no database; otherwise the driver's own text.
QString errorText(const QSqlError& error);
// Prepares sql, binds values in order and runs it. On failure returns false with
// *error = what + "：" + errorText.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, const QString& what,
    QString* error = nullptr);
// Runs sql, whose first column is an integer key, with values bound in order as text, and
// gives the keys of its rows in the order SQLite returns them. On failure returns false with
// *error as run gives it, keys unchanged.
bool readKeys(const QString& sql, const QVariantList& values, QVector<qint64>& keys, const QString& what,
    QString* error = nullptr);
// Runs "SELECT columns FROM table WHERE rid IN (keys)", a few hundred keys a statement, and
// hands each row found to read (keys no longer present give none). On failure returns false
// with *error as run gives it.
bool selectByKeys(const QString& table, const QString& columns, const QVector<qint64>& keys,
    const std::function<void(const QSqlQuery&)>& read, const QString& what, QString* error = nullptr);
// Begins a transaction; false with *error (what + "：" + cause) when it cannot begin.
bool begin(const QString& what, QString* error = nullptr);
// Runs work in one transaction: commits when it returns true, rolls back when it returns false
// (work has set *error) and when the transaction cannot begin or commit (*error = what + "："
// + cause).
bool inTransaction(const QString& what, QString* error, const std::function<bool()>& work);

// What a check of the file against the schema did.
struct SchemaReport {
    QStringList executed; // the upgrade statements run, in the upgrade list's own form
    QStringList mended; // further repairs of a damaged file: tables, columns, indexes, the config row
    QStringList failures; // what could not be mended, each with its cause
    bool ok() const { return failures.isEmpty(); }
};

// Checks every table, column and unique index of the schema and the config row: a missing
// table is created, a missing column added (the upgrade columns exactly as the upgrade list
// gives them and in its order), a missing config row re-created with the defaults. Goes on
// past a failure and reports it.
SchemaReport checkSchema();

// The same check; *executed receives the upgrade statements run (none on a current file),
// *error every failure, one a line. Returns false when something could not be mended.
bool upgradeSchema(QStringList* executed = nullptr, QString* error = nullptr);

// The statement list of the upgrade for a file missing every upgrade column (115 statements).
QStringList upgradeStatements();

// Tables of the database, in creation order.
QStringList tableNames();
// Column names of a table, in order.
QStringList columnNames(const QString& table);

// Quotes an identifier for SQL ("4851协议" is not a valid bare name).
QString quoted(const QString& identifier);

} // namespace Db
