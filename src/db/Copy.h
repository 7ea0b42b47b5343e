#pragma once
// Moving a community's card database from one database to another: an SQLite file to a
// PostgreSQL server and back, or between two of either kind.

#include <QString>
#include <QStringList>
#include <QVector>

namespace Db {

// What a copy wrote and checked, table by table in creation order.
struct CopiedTable {
    QString name;
    qint64 rows = 0;
    QString digest; // SHA-256 of the rows in table order, the same on both sides
};

// Copies every table of the card database at from into the database at to (made when it is
// missing: an SQLite file, or the tables in an empty server database) with their keys, values
// and order. A target that holds anything beyond its settings row is refused unless replace,
// which empties it first. All of it is one transaction on the target: a copy that fails leaves
// the target as it was. At the end the target's row counts and digests are read back and must
// equal the source's. Db is closed afterwards. False with *error naming the cause.
bool copyDatabase(const QString& from, const QString& to, bool replace, QVector<CopiedTable>* copied,
    QString* error = nullptr);

} // namespace Db
