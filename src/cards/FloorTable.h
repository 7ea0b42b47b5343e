#pragma once
// The floor table: which floor name sits at each of an elevator's 64 floor positions, and the
// display list of floor names a floor list offers. A value computed where a floor list is
// built and kept with that list; nothing holds a global instance.
//
// The display list is 0-based: item i of a floor list is entry i of FloorList and FloorPos.
// Floor positions run from 1 to 64.

#include "cards/FloorSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

struct FloorTable {
    static constexpr int Positions = 64;

    std::array<QString, Positions> FloorNames; // the name at position p is index p-1; "0" = no floor
    QStringList FloorList; // display names in display order ("1", "2", ..., "-1", ...)
    QList<int> FloorPos; // the position (1-64) of each display entry
    int FloorCount = 0; // the number of display entries

    FloorTable() { FloorNames.fill(QStringLiteral("0")); }
};

// A fresh table whose names come from the floor order text when it is not empty (split at
// every ",", pieces stored unchanged at positions 1, 2, ...; pieces after the 64th are
// dropped), else from the top floor count T and basement count B ("1".."T", then
// "-1".."-B"; positions beyond 64 are dropped). The display list is left empty.
FloorTable BuildFloorTable(int basements, int topFloor, const QString& floorOrder);
// Fills FloorList and FloorPos from FloorNames: the names "1".."64", then "-1".."-32", each
// bound to the lowest position holding exactly that name; names found nowhere are skipped.
// Returns FloorCount.
int SortFloorTable(FloorTable& table);
// BuildFloorTable followed by SortFloorTable: what every floor list needs.
FloorTable FloorTableFor(int basements, int topFloor, const QString& floorOrder);

// 64 characters, place p-1 = "1" for the position p of every ticked display entry (indexes
// into the display list; indexes outside it are ignored). Bit set = floor ticked.
QString TickedPositionBits(const FloorTable& table, const QList<int>& tickedItems);
// The 80 control bits of a floor control card: the ticked positions inverted (ticked = open
// = "0", every other position, also one without a floor, = "1" controlled), then sixteen "1"
// for positions 65 to 80.
QString ControlFloorBits(const FloorTable& table, const QList<int>& tickedItems);

// The owner floors with the position of every checked display entry set.
FloorSet OwnerFloors(const FloorTable& table, const QList<int>& checkedItems);

// A floor bit text as card bytes: the characters 8 at a time, the first of each group being
// bit 0 of its byte, each byte two upper-case hex digits. A last shorter group is read as it
// stands. 80 bits give 20 hex digits.
QString FloorBitsToHex(const QString& bits);
