/*
 * Helpers that build Elevator and Owner values in memory and fill the owner table directly over
 * SQL for the owner tests. fixtureElevator and fixtureOwner only return values and write nothing,
 * so a test stores them itself. ownerRowCount and insertOwners work on the table "UserIcinfo"
 * through Db::connection(), so the database must be open before they are called. ownerRowCount
 * returns -1 when its query fails, which keeps a failure apart from an empty table.
 */
#pragma once
// Owners and elevators for the owner tests.

#include "db/Database.h"
#include "registers/ElevatorRegister.h"
#include "registers/OwnerRegister.h"

#include <QSqlQuery>

// Numbers are read from text with the register's own parsers, so the strings a test passes go
// through the same conversions as typed input; by default the top floor is 64 and there are no
// basements.
inline Elevator fixtureElevator(const QString& number, const QString& name,
    const QString& top = QStringLiteral("64"), const QString& down = QStringLiteral("0"),
    const QString& order = QString())
{
    Elevator e = ElevatorRegister::newElevator();
    e.number = ElevatorRegister::optionalNumberFromText(number);
    e.name = name;
    e.topFloor = ElevatorRegister::numberFromText(top);
    e.basements = ElevatorRegister::numberFromText(down);
    e.floorOrder = order;
    return e;
}

// An owner with one elevator slot (number 1, floor position 1) and no limits.
inline Owner fixtureOwner(const QString& number, const QString& name = QStringLiteral("张三"))
{
    Owner o;
    o.number = numberFromText(number);
    o.name = name;
    o.address = QStringLiteral("1栋101");
    o.phone = QStringLiteral("13800000000");
    o.elevators[0].number = 1;
    o.elevators[0].name = QStringLiteral("A梯");
    o.elevators[0].floors = FloorSet::fromText(QStringLiteral("00000001") + QString(56, QLatin1Char('0')));
    return o;
}

inline int ownerRowCount()
{
    QSqlQuery q(Db::connection());
    // The count is taken only if the query runs and yields a row; otherwise -1.
    return q.exec(QStringLiteral("SELECT count(*) FROM \"UserIcinfo\"")) && q.next() ? q.value(0).toInt()
                                                                                     : -1;
}

// n owners numbered first, first + 1, ... written in one transaction, as a large register.
inline bool insertOwners(int first, int n)
{
    QSqlDatabase db = Db::connection();
    // One transaction around all the rows keeps a large insert quick; the result of commit is what
    // the caller gets on success.
    db.transaction();
    QSqlQuery q(db);
    // The statement is prepared once and new values are bound for each row, the card number and a
    // name such as 业主300 for number 300.
    q.prepare(QStringLiteral("INSERT INTO \"UserIcinfo\" (\"卡号\", \"姓名\") VALUES (?, ?)"));
    for (int i = 0; i < n; ++i) {
        q.addBindValue(QString::number(first + i));
        q.addBindValue(QStringLiteral("业主%1").arg(first + i));
        if (!q.exec())
            return false;
    }
    return db.commit();
}
