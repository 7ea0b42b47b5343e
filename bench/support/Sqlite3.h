#pragma once
// The sqlite3 command-line tool as the measure of what a statement costs on its own: a
// benchmark runs the register's statement there on the same file in the same run.

#include "db/Database.h"

#include <QProcess>
#include <QString>

// The statement with its values written in, as sqlite3 takes it.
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

// sqlite3 runs the statements on the file; its output is read whole. False when it failed or
// printed fewer lines than expected.
inline bool runSqlite(const QString& path, const QString& sql, int expectedLines)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), { path, sql });
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    return p.readAllStandardOutput().count('\n') >= expectedLines;
}
