#pragma once
// The elevator register: one row of controlinfo per elevator controller.

#include "cards/FloorTable.h"
#include "cards/Records.h"

#include <QVector>

namespace ElevatorRegister {

// One row of the list: the elevator and the RecordNum cell no operation writes.
struct Row {
    Elevator dev;
    QString recordNum;
};

// The number offered for a new elevator: 1 for an empty register; with n rows the largest free
// number not above n + 1; 0 from 1000 rows on.
int ProposeDeviceNo();

// A new elevator as the add dialog offers it: the proposed number, open time 5 s, floor-select
// time 1 s, visitor link time 120 s, no basement, top floor 64, public floor 0, no custom order.
Elevator newDevice();

// Empty when the floor layout can become a floor list and a card; otherwise the message that
// says what is wrong.
QString validateFloorLayout(
    const QString& basements, const QString& topFloor, const QString& publicFloor, const QString& floorOrder);

// Writes the elevator into the row of its number (trimmed), appending a row for a new number.
// kzqtime always follows sxtime. Refuses a layout validateFloorLayout rejects.
bool SaveDevice(const Elevator& dev, QString* error = nullptr);
// Copies the row with this number into dev; false (dev unchanged) when there is none, and
// false with *error on a database error.
bool LoadDevice(const QString& num, Elevator& dev, QString* error = nullptr);
// 1 when the row of this number was deleted, 0 otherwise.
int DeleteDevice(const QString& num, QString* error = nullptr);

// Every row in table order.
QVector<Row> allRows(QString* error = nullptr);
// Exact search: kind 0 by number, 1 by name; at most the first match.
QVector<Row> search(int kind, const QString& text, QString* error = nullptr);
// The elevator names in table order, for the choosers.
QStringList names();

// The floor table of a floor list for the elevator a chooser names; a name no row has ("所有电梯")
// gives 64 floors above ground and no basement.
FloorTable floorTableForName(const QString& elevatorName);
// The check-list items of a floor table: each display name followed by "层".
QStringList floorListItems(const FloorTable& table);

} // namespace ElevatorRegister
