#pragma once
// The owner register: one row of UserIcinfo per owner with up to eight elevators, the owner's
// issued cards from 用户发卡, and the rules of an owner's data (numbers, limits, floors).

#include "cards/FloorTable.h"
#include "cards/Records.h"
#include "registers/NumberText.h"
#include "registers/SaveMode.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <array>

// The eight elevator slots the owner dialogs edit: a value held by the dialog and written to
// the table only when the owner is saved. A slot is taken when it names an elevator (by name
// or by number: an elevator that has left the register keeps its number).
struct OwnerElevators {
    std::array<OwnerElevator, 8> elevators; // slot 1 is index 0

    bool isTaken(int slot) const;
    int takenCount() const;
    // The first slot not taken, -1 when all eight are.
    int firstFree() const;
    // Empties the slot's name, elevator number, floor string and room number.
    void clear(int slot);
};

namespace OwnerRegister {

inline constexpr int kMaxElevators = 8; // the slots of an owner and of the owner card
inline constexpr int kMaxCards = 1001; // issued cards kept per owner
inline constexpr int kMaxOwnerNumber = 65535; // the card carries the number in two bytes
inline constexpr int kMaxUseCount = 9999; // rides a count limit may give

// The columns of the owner list, in the list's order.
enum Column {
    NumberColumn,
    NameColumn,
    AddressColumn,
    PhoneColumn,
    ActiveColumn,
    CountColumn,
    DateColumn,
    WeekColumn,
    StartColumn,
    EndColumn,
    ColumnCount
};
QStringList listHeaders();

using ListRow = std::array<QString, ColumnCount>;

// The list row of an owner: 注销 "否" for an active owner, "已注销" for a cancelled one; the
// weekday and window columns only when the time window applies, the weekdays Monday first
// ("一 日 ").
ListRow listRow(const Owner& owner);
QString weekdayCell(const Weekdays& weekdays);

// Every owner in table order. *candidate, when given, receives the owner number candidate:
// the largest listed number + 1, at least 1. Empty with *error on a database error.
QVector<ListRow> allRows(int* candidate = nullptr, QString* error = nullptr);

// The search fields of the owner list, in the chooser's order.
enum SearchField { ByNumber, ByName, ByAddress };
QStringList searchFields(); // "卡号", "姓名", "住址"
// The rows whose field equals the text exactly, in table order.
QVector<ListRow> search(SearchField field, const QString& text, QString* error = nullptr);

// The same as keys only (the integer key of each row), for a list that reads its rows as they
// are shown: twenty thousand keys are read in a moment.
QVector<qint64> allKeys(int* candidate = nullptr, QString* error = nullptr);
QVector<qint64> searchKeys(SearchField field, const QString& text, QString* error = nullptr);
// How many owners the register holds; false with *error on a database error.
bool countOwners(int* owners, QString* error = nullptr);
// Up to limit keys of the whole register after the key after, in table order: a list of
// every owner reads its keys a chunk at a time, as far as it is shown.
bool keysAfter(qint64 after, int limit, QVector<qint64>& keys, QString* error = nullptr);
// Adds the list rows of these keys to rows; keys no longer present are passed over.
bool loadRows(const QVector<qint64>& keys, QHash<qint64, ListRow>& rows, QString* error = nullptr);
// The numbers of the active owners (注销 not "0") whom no row of 用户发卡 names, that is those
// the owner tab shows without an issued card, in table order. Empty with *error on a database
// error.
QVector<int> numbersWithoutCard(QString* error = nullptr);
// The key of the owner with this number; 0 when there is none or on a database error.
qint64 keyOf(int number, QString* error = nullptr);

// Loads the owner with this number with its elevators looked up in the elevator
// register (an elevator not there gets no name, 64 floors and no basement; a slot without an
// elevator keeps what its row holds) and its issued
// cards (each UID once, at most kMaxCards). Returns false, owner unchanged, when there is no
// such owner, and false with *error on a database error.
bool LoadOwner(int number, Owner& owner, QString* error = nullptr);
// LoadOwner for a number given to a command: false with *error, the range message for a number
// out of range (a text that was no number included) and "没有卡号为N的用户!" when there is none.
bool findOwner(int number, Owner& owner, QString* error = nullptr);
// 1 when the owner's row was deleted, 0 otherwise.
int DeleteOwner(int number, QString* error = nullptr);

// The candidate a full list would leave: the largest stored number + 1, at least 1.
int numberCandidate(QString* error = nullptr);
// The number proposed for a new owner: 1 for an empty table, else the lowest number from the
// candidate the owner list left on that no owner has, and when every one up to kMaxOwnerNumber
// is taken the lowest free number from 1. The proposal becomes the candidate. 0, the candidate
// kept, when all kMaxOwnerNumber numbers are taken (noFreeNumberText() tells it) or on a
// database error (*error). One query over the numbers' index.
int NextOwnerNumber(int& candidate, QString* error = nullptr);
// The refusal of a new owner when NextOwnerNumber has nothing to offer.
QString noFreeNumberText();
// The list's rule for a number it shows: a number not below the candidate moves the candidate
// to that number + 1.
void advanceCandidate(int& candidate, const QString& number);

// Empty when the owner can be saved; otherwise the message that names the field and its range,
// the first failure winning. Numbers are whole numbers of digits (never rounded); name, address
// and phone hold no control character (tab, newline, NUL); a count limit 0 to kMaxUseCount; a
// time window with both times; PayDayTimes 0 to 255 when given; one to eight elevators, each
// once and passing slotProblem. *field, when given, names the field of the first failure as the
// owner sheet heads it: 卡号, 姓名, 住址, 电话, 有效次数, 起始时间, 截止时间, 乘梯密码, 充值次数, or
// 电梯i, 楼层i, 门牌号i of slot i (电梯1 for an owner without an elevator).
QString validateOwner(const Owner& owner, QString* field = nullptr);

// Empty when an elevator slot's floors and room number can be saved: at least one floor
// ("楼层不能为空,请添加!"), a room number of digits from 0 to 65535, kept as typed ("0201").
// The message names the field, not the elevator; *field, when given, is set to that field
// ("楼层", "门牌号").
QString slotProblem(const OwnerElevator& slot, QString* field = nullptr);
// Puts the elevator, with its floors and room number, in the first free slot. False, slots
// unchanged, with the message when it has no name, when slotProblem refuses it, or when all
// eight slots are taken ("不能再添加电梯,数量已达到上限值!").
bool addElevator(OwnerElevators& owned, const OwnerElevator& elevator, QString* error = nullptr);

using ::numberFromText;
using ::optionalLongNumberFromText;
using ::SaveMode;
enum class SaveResult { Saved, Refused, NumberTaken, DatabaseError };
QString savedText(); // "用户信息保存成功!"
// Whether the top-up counter is written with the owner: Store writes owner.topUpCounter into
// PayDayTimes in the save's transaction, Keep leaves the stored one.
enum class TopUpCounter { Keep, Store };
// Writes the owner as one transaction: every column, all eight slots, the limits encoded
// (no day and 01:00:00 to 23:59:59 without a window), 创建日期 and
// 创建时间 now. Adding a number that exists is NumberTaken; editing a number that does not
// exist adds it. 注销 keeps what it holds, PayDayTimes too unless counter is Store. *error gets
// the message.
SaveResult SaveOwner(
    const Owner& owner, SaveMode mode, QString* error = nullptr, TopUpCounter counter = TopUpCounter::Keep);
// Adds the owner under the next free number (NextOwnerNumber), written into owner.number. A
// number another workstation took meanwhile is refused by the unique index, and the next one is
// taken (up to 20 times).
SaveResult AddWithNextNumber(Owner& owner, QString* error = nullptr);
// The refusal SaveOwner would give now (Refused or NumberTaken, *error the message), Saved when
// it would write, DatabaseError when the table cannot be read. Writes nothing: the owner dialog
// asks before it tells the controllers.
SaveResult checkSave(const Owner& owner, SaveMode mode, QString* error = nullptr);

// Owners added many at once (an import): the same rules as SaveOwner adding them one by one.
// Numbers for count new owners that no stored owner has and taken (numbers given to others of
// the batch) does not hold: from the largest of both + 1 on, then the lowest free ones; fewer
// than count when the numbers run out. Empty with *error on a database error.
QVector<int> proposeNumbers(int count, const QSet<int>& taken, QString* error = nullptr);
// What adding these owners would refuse, each owner's first failure: validateOwner's refusals,
// a number a stored owner has, a number an owner before in the list has (sameAs its index).
struct NewOwnerRefusal {
    int index;
    QString field; // as validateOwner names it
    QString message;
    int sameAs = -1;
};
QVector<NewOwnerRefusal> checkNewOwners(const QVector<Owner>& owners, QString* error = nullptr);
// Adds the owners as one transaction, all of them or none, 创建日期 and 创建时间 now. Refused
// (validation) or NumberTaken with *error naming the owner's number; DatabaseError otherwise.
SaveResult addOwners(const QVector<Owner>& owners, QString* error = nullptr);

// The floor table of a slot's elevator (its top floor, basements and floor order).
FloorTable floorTableOf(const OwnerElevator& slot);
// The floors of a text as the owner table keeps it (64 "0"/"1"); the empty text is no floors.
// False with the message for any other text.
bool floorsFromText(const QString& text, std::optional<FloorSet>* floors, QString* error = nullptr);
// The display entries (indexes into the floor table's list) whose positions the floors set.
QList<int> checkedEntries(const FloorTable& table, const FloorSet& floors);
// The floors the slot opens, in position order, each name followed by "层".
QStringList floorDisplay(const OwnerElevator& slot);
// The floors of floor names ("1", "-1") of the slot's elevator; false with *error when a name is
// not a floor of that elevator.
bool floorsFromNames(
    const OwnerElevator& slot, const QStringList& names, FloorSet* floors, QString* error = nullptr);

// A slot for the elevator: its number, name and floor layout.
OwnerElevator slotFor(const Elevator& elevator);

} // namespace OwnerRegister
