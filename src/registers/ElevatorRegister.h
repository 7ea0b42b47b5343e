#pragma once
// The elevator register: one row of controlinfo per elevator controller.

#include "cards/FloorTable.h"
#include "cards/Records.h"
#include "registers/NumberText.h"

#include <QVector>

namespace ElevatorRegister {

// One row of the list: the elevator and the RecordNum cell no operation writes.
struct Row {
    Elevator elevator;
    QString recordNum;
};

// What the elevator number card and the LAN bus frame carry: the number and every timing are
// one byte each. The open and floor-select times keep the range the controllers accept.
struct Range {
    int low;
    int high;
};
constexpr Range NumberRange { 1, 255 };
constexpr Range OpenTimeRange { 1, 250 };
constexpr Range FloorSelectTimeRange { 1, 250 };
constexpr Range VisitorLinkTimeRange { 1, 255 };

// The number offered for a new elevator: 1 for an empty register; with n rows the largest free
// number not above n + 1 nor above 255; 0 when none is free or from 1000 rows on, and 0 with
// *error when the register cannot be read.
int proposeElevatorNumber(QString* error = nullptr);

// A new elevator as the add dialog offers it: the proposed number, open time 5 s, floor-select
// time 1 s, visitor link time 120 s, no basement, top floor 64, public floor 0, no custom order.
// On a database error it has no number and *error says why.
Elevator newElevator(QString* error = nullptr);

using ::kNotANumber;
using ::numberFromText;
using ::optionalNumberFromText;

// Empty when the elevator may be stored as it is (uniqueness aside); otherwise the message that
// names the field and its range.
QString validateElevator(const Elevator& elevator);

// Empty when the floor layout can become a floor list and a card; otherwise the message that
// says what is wrong.
QString validateFloorLayout(int basements, int topFloor, int publicFloor, const QString& floorOrder);

// Saves an elevator that had the number editedNumber when its dialog opened (none for a new
// one): kept under the same number it replaces its row, under another number it is appended
// and the old row stays. A number or a name another elevator has is refused ("电梯名称已存在，
// 请重新填写!"; the old row of a changed number counts as another elevator), and so is
// everything validateElevator refuses; nothing is stored then. kzqtime always follows sxtime.
// Returns false with *error.
bool SaveElevator(const Elevator& elevator, std::optional<int> editedNumber, QString* error = nullptr);
// Adds a new elevator: SaveElevator with no edited number, so a taken number is refused.
bool addElevator(const Elevator& elevator, QString* error = nullptr);
inline bool SaveElevator(const Elevator& elevator, QString* error = nullptr)
{
    return addElevator(elevator, error);
}
// Copies the first row holding this number (a row an older file keeps as "07" holds 7) into
// elevator; false (elevator unchanged) when there is none, and false with *error on a database
// error.
bool LoadElevator(int number, Elevator& elevator, QString* error = nullptr);
// LoadElevator for a number given to a command: false with *error, the range message for a number
// no elevator can have and "电梯编号<n>不存在！" when none has it.
bool findElevator(int number, Elevator& elevator, QString* error = nullptr);
// 1 when the first row holding this number was deleted, 0 otherwise.
int DeleteElevator(int number, QString* error = nullptr);

// The elevators that share a number (by its value: "07" is 7) or a name, one line a group,
// such as "电梯名称“A栋”重复：编号3、编号5". A file written before names were unique may hold
// them; they are reported, not changed. Empty with *error on a database error.
QStringList duplicates(QString* error = nullptr);

// Every row in table order.
QVector<Row> allRows(QString* error = nullptr);
// Exact search: kind 0 by number (the text as typed: "07" finds 7), 1 by name; at most the first
// match.
QVector<Row> search(int kind, const QString& text, QString* error = nullptr);
// The elevator names in table order, for the choosers.
QStringList names(QString* error = nullptr);

// The floor table of a floor list for the elevator a chooser names; a name no row has ("所有电梯")
// gives 64 floors above ground and no basement.
FloorTable floorTableForName(const QString& elevatorName);
// The check-list items of a floor table: each display name followed by "层".
QStringList floorListItems(const FloorTable& table);

} // namespace ElevatorRegister
