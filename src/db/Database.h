#pragma once
// The card database: one SQLite file, every value text, every identifier quoted, every value
// a bound parameter. One connection for the life of the process.

#include <QSqlDatabase>
#include <QStringList>

namespace Db {

// Opens the file, creating it with every table, every column and one config row when it does
// not exist yet (readable by its owner only). Returns false with *error on failure.
bool open(const QString& path, QString* error = nullptr);
void close();
bool isOpen();
QSqlDatabase connection();

// Adds the columns later versions introduced, exactly as the upgrade list gives them and in
// its order. *executed receives the statements run (none on a current file). Stops at the
// first failing statement and returns false with *error.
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
