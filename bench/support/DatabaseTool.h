#pragma once
// The engine's own command-line tool as the measure of what a statement costs on its own: a
// benchmark runs the register's statement there on the same database in the same run (sqlite3
// on a file, psql on a postgresql:// URL).

#include "db/Database.h"

#include <QProcess>
#include <QString>

// The statement with its values written in, as the tools take it.
inline QString inlined(const Db::Statement& statement)
{
    QString sql;
    int next = 0;
    for (const QChar c : statement.sql) {
        if (c != QLatin1Char('?')) {
            sql += c;
            continue;
        }
        const QVariant value = statement.values.value(next++);
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            sql += value.toString();
            continue;
        }
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql += QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    return sql;
}

// The name of the tool that runTool starts for the database.
inline QString toolName(const QString& database)
{
    return Db::isServerLocation(database) ? QStringLiteral("psql") : QStringLiteral("sqlite3");
}

// The tool runs the statements on the database; its output is read whole. False when it failed
// or printed fewer lines than expected.
inline bool runTool(const QString& database, const QString& sql, int expectedLines)
{
    QProcess p;
    if (Db::isServerLocation(database))
        p.start(QStringLiteral("psql"),
            { QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-d"),
                database, QStringLiteral("-c"), sql });
    else
        p.start(QStringLiteral("sqlite3"), { database, sql });
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    return p.readAllStandardOutput().count('\n') >= expectedLines;
}
