#include "cards/FloorTable.h"

#include "cards/HexText.h"

FloorTable BuildFloorTable(int basements, int topFloor, const QString& floorOrder)
{
    FloorTable table;
    if (!floorOrder.isEmpty()) {
        const QStringList pieces = floorOrder.split(QLatin1Char(','));
        for (int k = 0; k < pieces.size() && k < FloorTable::Positions; ++k)
            table.FloorNames[k] = pieces.at(k);
        return table;
    }
    int position = 0;
    for (int i = 1; i <= topFloor && position < FloorTable::Positions; ++i)
        table.FloorNames[position++] = QString::number(i);
    for (int j = 1; j <= basements && position < FloorTable::Positions; ++j)
        table.FloorNames[position++] = QString::number(-j);
    return table;
}

int SortFloorTable(FloorTable& table)
{
    table.FloorList.clear();
    table.FloorPos.clear();
    auto bind = [&table](int floor) {
        const QString name = QString::number(floor);
        for (int p = 0; p < FloorTable::Positions; ++p) {
            if (table.FloorNames[p] == name) {
                table.FloorList.append(name);
                table.FloorPos.append(p + 1);
                return;
            }
        }
    };
    for (int v = 1; v <= 64; ++v)
        bind(v);
    for (int v = -1; v >= -32; --v)
        bind(v);
    table.FloorCount = table.FloorList.size();
    return table.FloorCount;
}

FloorTable FloorTableFor(int basements, int topFloor, const QString& floorOrder)
{
    FloorTable table = BuildFloorTable(basements, topFloor, floorOrder);
    SortFloorTable(table);
    return table;
}

QString TickedPositionBits(const FloorTable& table, const QList<int>& tickedItems)
{
    QString bits(FloorTable::Positions, QLatin1Char('0'));
    for (const int item : tickedItems) {
        if (item >= 0 && item < table.FloorPos.size())
            bits[table.FloorPos.at(item) - 1] = QLatin1Char('1');
    }
    return bits;
}

QString ControlFloorBits(const FloorTable& table, const QList<int>& tickedItems)
{
    QString bits = TickedPositionBits(table, tickedItems);
    for (QChar& c : bits)
        c = c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    return bits + QString(16, QLatin1Char('1'));
}

FloorSet OwnerFloors(const FloorTable& table, const QList<int>& checkedItems)
{
    FloorSet floors;
    for (const int item : checkedItems) {
        if (item >= 0 && item < table.FloorPos.size())
            floors.set(table.FloorPos.at(item));
    }
    return floors;
}

QString FloorBitsToHex(const QString& bits)
{
    QString hex;
    for (int i = 0; i < bits.size(); i += 8)
        hex += ByteToHex(static_cast<int>(BitsToInt(bits.mid(i, 8))));
    return hex;
}
