/*
 * Turns the database's change notices for watched tables into a signal naming the affected
 * register. The constructor connects the ChangeWatch to tableChanged, and watch() then hands it
 * every table name from the table map. Tables not in the map are ignored.
 */
#include "registers/RegisterChanges.h"

#include "db/ChangeWatch.h"
#include "db/Database.h"

#include <QHash>

namespace {

// The tables of each register's list: the owners' storage slots belong to the owners.
const QHash<QString, RegisterChanges::Register>& registerOfTable()
{
    // Two tables map to Owners, so a change in either one emits changed(Owners).
    static const QHash<QString, RegisterChanges::Register> tables {
        { QStringLiteral("controlinfo"), RegisterChanges::Elevators },
        { QStringLiteral("UserIcinfo"), RegisterChanges::Owners },
        { QStringLiteral("用户发卡"), RegisterChanges::Owners },
        { QStringLiteral("wuyecard"), RegisterChanges::PropertyCards },
        { QStringLiteral("CardRecord"), RegisterChanges::IssueRecords },
        { QStringLiteral("RideRecord"), RegisterChanges::Rides },
    };
    return tables;
}

} // namespace

RegisterChanges::RegisterChanges(QObject* parent)
    : QObject(parent)
    , m_watch(new Db::ChangeWatch(this))
{
    connect(m_watch, &Db::ChangeWatch::changed, this, &RegisterChanges::tableChanged);
}

void RegisterChanges::watch()
{
    // Passes every table of the map, so a table added to the map is watched with no other change.
    m_watch->watch(registerOfTable().keys());
}

QString RegisterChanges::stamp()
{
    return Db::changeStamp();
}

void RegisterChanges::tableChanged(const QString& table)
{
    // A notice for a table outside the map emits nothing.
    const auto found = registerOfTable().constFind(table);
    if (found != registerOfTable().constEnd())
        emit changed(found.value());
}
