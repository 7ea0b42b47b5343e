#pragma once
// A register's table read into the text fields of its record: one list pairs each column with
// its field, so that the column list of a query and the reading of its rows cannot drift apart.

#include "db/Database.h"

#include <QSqlQuery>
#include <QStringList>

#include <vector>

namespace Db {

template <typename Record> struct TextColumn {
    const char* name; // UTF-8
    QString Record::*field;
};

// The quoted column names joined by ", ", for the column list of a SELECT.
template <typename Record> QString columnList(const std::vector<TextColumn<Record>>& columns)
{
    QStringList names;
    for (const TextColumn<Record>& c : columns)
        names << quoted(QString::fromUtf8(c.name));
    return names.join(QStringLiteral(", "));
}

// Fills the fields from the current row of q, whose first values are the columns in order.
template <typename Record>
void readColumns(const QSqlQuery& q, const std::vector<TextColumn<Record>>& columns, Record& record)
{
    for (int i = 0; i < int(columns.size()); ++i)
        record.*(columns[size_t(i)].field) = q.value(i).toString();
}

} // namespace Db
