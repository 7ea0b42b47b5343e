#pragma once
// The owner the card queue tests write: named after the number, with elevator 1 opening floor 8.

#include "cards/Records.h"

inline Owner queueOwner(int number)
{
    Owner o;
    o.number = number;
    o.name = QStringLiteral("业主%1").arg(number);
    o.elevators[0].number = 1;
    o.elevators[0].floors = FloorSet::fromText(QStringLiteral("00000001") + QString(56, QLatin1Char('0')));
    return o;
}
