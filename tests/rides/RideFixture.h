#pragma once
// A card database with elevators 3 and 5, owners 1, 7 and 10, and rides of December 2026 kept
// from record cards.

#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Database.h"
#include "registers/ElevatorRegister.h"
#include "registers/RideHistory.h"

#include <QSqlQuery>
#include <QTemporaryDir>

inline UsageRecord ride(const char* time, int number)
{
    return { ParseMomentText(QString::fromLatin1(time)),
        number >= 65000 ? QStringLiteral("物业卡乘梯") : QStringLiteral("用户卡乘梯"), number };
}

// Elevator 3: owner 7 twice on the 1st, owner 10 at the end of the 31st, property card 65000
// on the 15th. Elevator 5: owner 7 on the 15th, and in November.
inline bool fillRides(const QString& path)
{
    if (!Db::open(path))
        return false;
    Clock::setNowForTesting(QDateTime(QDate(2027, 1, 2), QTime(8, 0)));
    for (const int number : { 3, 5 }) {
        Elevator e = ElevatorRegister::newElevator();
        e.number = number;
        e.name = QString::number(number) + QStringLiteral("号梯");
        if (!ElevatorRegister::addElevator(e))
            return false;
    }
    QSqlQuery q(Db::connection());
    for (const char* owner : { "1", "7", "10" })
        if (!q.exec(QStringLiteral("INSERT INTO \"UserIcinfo\" (\"卡号\", \"姓名\") VALUES ('%1', '业主%1')")
                        .arg(QString::fromLatin1(owner))))
            return false;
    int added = 0;
    return RideHistory::keep({ ride("2026-12-01 00:00", 7), ride("2026-12-01 08:15", 7),
                                 ride("2026-12-31 23:59", 10), ride("2026-12-15 12:00", 65000) },
               QStringLiteral("01020304"), 3, &added)
        && RideHistory::keep({ ride("2026-12-15 08:30", 7), ride("2026-11-30 23:59", 1) },
            QStringLiteral("0A0B0C0D"), 5, &added);
}
