#pragma once
// Rows put straight into the open database, the way another installation or an older version
// left them.

#include "db/Database.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// Inserts one row of values (bound, in the order of columns) into table; false on any error.
inline bool insertRow(const QString& table, const QStringList& columns, const QStringList& values)
{
    QStringList names, marks;
    for (const QString& c : columns) {
        names << Db::quoted(c);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(Db::connection());
    if (!q.prepare(QStringLiteral("INSERT INTO ") + Db::quoted(table) + QStringLiteral(" (")
            + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
            + QLatin1Char(')')))
        return false;
    for (const QString& v : values)
        q.addBindValue(v);
    return q.exec();
}

// The first row of the settings table config, column name to value; empty when there is none.
inline QMap<QString, QString> configRow()
{
    QSqlQuery q(Db::connection());
    QMap<QString, QString> row;
    if (!q.exec(QStringLiteral("SELECT * FROM config ORDER BY rid")) || !q.next())
        return row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i), r.value(i).toString());
    return row;
}
