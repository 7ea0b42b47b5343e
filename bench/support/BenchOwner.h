#pragma once
// An owner for the card benchmarks: number n with a name and an address of its own, a count
// and a date limit, and the elevators numbered 1 on, each opening floors 2 and 4, in rooms 101 on.

#include "cards/Records.h"

inline Owner benchOwner(int number, int elevators)
{
    Owner o;
    o.number = number;
    o.name = QStringLiteral("业主%1").arg(number);
    o.address = QStringLiteral("1栋%1").arg(number);
    o.limits.active = true;
    o.limits.useCount = 100;
    o.limits.validUntil = QDate(2030, 12, 31);
    for (int s = 0; s < elevators; ++s) {
        o.elevators[size_t(s)].number = s + 1;
        o.elevators[size_t(s)].floors
            = FloorSet::fromText(QStringLiteral("0101").leftJustified(64, QLatin1Char('0')));
        o.elevators[size_t(s)].roomNumber = QString::number(101 + s);
    }
    return o;
}
