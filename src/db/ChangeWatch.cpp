#include "db/ChangeWatch.h"

#include "db/Database.h"
#include "db/Engine.h"

Db::ChangeWatch::ChangeWatch(QObject* parent)
    : QObject(parent)
{
}

void Db::ChangeWatch::watch(const QStringList& tables)
{
    m_tables = tables;
    if (!Engine::onServer())
        return;
    QSqlDriver* driver = connection().driver();
    // One connection however often the database is watched again on the same driver.
    connect(driver, &QSqlDriver::notification, this, &ChangeWatch::announced, Qt::UniqueConnection);
    for (const QString& table : tables) {
        const QString channel = changeChannel(table);
        Engine::rememberChannel(channel);
        if (!driver->subscribedToNotifications().contains(channel))
            driver->subscribeToNotification(channel);
    }
}

void Db::ChangeWatch::announced(
    const QString& channel, QSqlDriver::NotificationSource source, const QVariant& /*payload*/)
{
    if (source != QSqlDriver::OtherSource) // our own change: the list that made it shows it already
        return;
    for (const QString& table : std::as_const(m_tables))
        if (changeChannel(table) == channel)
            emit changed(table);
}
