#pragma once
// The ride history: every ride read from a record card, kept in RideRecord once however often
// its card is read, with the elevator the card was collected from. The list, its statistics
// and the charts all ask here; the statistics are the list's own filter, grouped.

#include "cards/Records.h"
#include "db/Database.h"
#include "reading/UsageRecords.h"

#include <QByteArray>
#include <QDate>
#include <QPair>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <optional>

// Which rides a list or a statistic covers; an empty field does not filter. A number typed
// that is no whole number is kNotANumber (registers/NumberText.h), refused by validateFilter.
struct RideFilter {
    QDate from; // first day, inclusive
    QDate to; // last day, inclusive
    std::optional<int> elevator; // the elevator's number
    std::optional<int> number; // owner or property card number
    QString operation;
};

// A statement of the ride history and the values bound to it in order.
using RideQuery = Db::Statement;

namespace RideHistory {

// The columns of the ride list, in order.
enum Column {
    TimeColumn,
    ElevatorColumn,
    OperationColumn,
    NumberColumn,
    UidColumn,
    FloorColumn,
    ReadAtColumn,
    ColumnCount
};
// "时间", "电梯", "操作", "用户编号/扇区/状态", "UID/密码", "楼层", "读取时间".
QStringList listHeads();
// The texts of a ride as the list shows them, the times as they are kept.
QString cell(const Ride& ride, Column column);
QStringList cells(const Ride& ride);
// The operations a ride can have, for the filter's chooser.
QStringList operations();

enum class GroupBy { Day, Hour, Elevator };
// "day", "hour", "elevator" as the CLI names them; false for another word.
bool groupByName(const QString& word, GroupBy* by);

// The filter's own rule: a date range that ends before it starts, an elevator or a card number
// that is not a whole number (kNotANumber, or below 0). Empty when the filter can be used; else
// the operator's message.
QString validateFilter(const RideFilter& filter);

// The number of the elevator this record card (UID as 8 hex digits) was last collected from;
// none when none is remembered. false with *error on a database error.
bool rememberedElevator(const QString& uid, std::optional<int>* elevator, QString* error = nullptr);

// Keeps the rides of a record card's area as collected from the elevator of this number (it
// must be in the elevator register), read now, and remembers the elevator for the card's UID,
// all in one transaction. *added receives how many rides were new; a ride already kept (same
// elevator, time, operation and number) is passed over. false with *error.
bool importRecordCard(
    const QByteArray& area, const QString& uid, int elevator, int* added, QString* error = nullptr);
// The same for rides already parsed.
bool keep(const QVector<UsageRecord>& rides, const QString& uid, int elevator, int* added,
    QString* error = nullptr);

// The statements the list and its statistics run, for those that need to see them run
// elsewhere. The list is ordered by the column, then by the rides' keys.
RideQuery countQuery(const RideFilter& filter);
RideQuery pageQuery(const RideFilter& filter, Column orderBy, bool ascending, int offset, int limit);
RideQuery statsQuery(const RideFilter& filter, GroupBy by);

// How many rides the filter covers.
bool count(const RideFilter& filter, int* rides, QString* error = nullptr);
// limit rides of the filtered list from offset, in the order given.
bool page(const RideFilter& filter, Column orderBy, bool ascending, int offset, int limit,
    QVector<Ride>& rides, QString* error = nullptr);
// The rides of the filter counted by day ("yyyy-MM-dd"), hour of day ("00" to "23") or
// elevator number, in that order; only groups with rides.
bool stats(
    const RideFilter& filter, GroupBy by, QVector<QPair<QString, int>>& counts, QString* error = nullptr);
// The owners (number and name) with no ride in the filter's date range, in number order; the
// filter's other fields are not used. *owners receives how many owners there are in all.
bool idleOwners(
    const RideFilter& filter, QVector<QPair<QString, QString>>& idle, int* owners, QString* error = nullptr);

// Writes the filtered list in the order given next to the database as "乘梯记录<time>", a
// workbook (times as date cells, numbers as number cells) or tab-separated text, or to path
// when it is not empty. *message receives "乘梯记录保存成功!" and the path on a second line.
bool exportList(const RideFilter& filter, Column orderBy, bool ascending, bool tsv, const QString& path,
    QString* message, QString* error = nullptr);

} // namespace RideHistory
