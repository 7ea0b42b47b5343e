#pragma once
// The changes other workstations commit to the tables, as they are announced: on a server each
// committed change of a table is announced on the table's channel; an SQLite file announces
// nothing, and its lists are read again when they are shown.

#include <QObject>
#include <QSqlDriver>
#include <QStringList>

namespace Db {

class ChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit ChangeWatch(QObject* parent = nullptr);
    // Listens on the open database for changes of the tables; again after the database was
    // opened anew (a restore).
    void watch(const QStringList& tables);

signals:
    // A change of table committed by another connection.
    void changed(const QString& table);

private:
    void announced(const QString& channel, QSqlDriver::NotificationSource source, const QVariant& payload);
    QStringList m_tables;
};

} // namespace Db
