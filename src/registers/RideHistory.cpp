#include "registers/RideHistory.h"

#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Database.h"
#include "db/RecordColumns.h"
#include "registers/ElevatorRegister.h"
#include "registers/ListExport.h"
#include "registers/NumberText.h"

#include <QSqlQuery>

#include <functional>

namespace {

const QString kTable = QStringLiteral("\"RideRecord\"");

// The stored column of each list column; the numbers sort by their value.
QString orderColumn(RideHistory::Column column)
{
    switch (column) {
    case RideHistory::ElevatorColumn:
        return QStringLiteral("CAST(\"控制器号\" AS INTEGER)");
    case RideHistory::OperationColumn:
        return QStringLiteral("\"操作\"");
    case RideHistory::NumberColumn:
        return QStringLiteral("CAST(\"用户编号\" AS INTEGER)");
    case RideHistory::UidColumn:
        return QStringLiteral("\"UID密码\"");
    case RideHistory::FloorColumn:
        return QStringLiteral("\"楼层\"");
    case RideHistory::ReadAtColumn:
        return QStringLiteral("\"读取时间\"");
    default:
        return QStringLiteral("\"时间\"");
    }
}

// The WHERE clause of the filter (empty when it covers every ride), its values appended.
// A day's rides are the times from its start up to the next day's start: "yyyy-MM-dd HH:mm"
// orders as text the way it orders as time.
QString whereClause(const RideFilter& filter, QVariantList& values)
{
    QStringList terms;
    const auto add = [&](const QString& term, const QVariant& value) {
        terms << term;
        values << value;
    };
    if (filter.from.isValid())
        add(QStringLiteral("\"时间\" >= ?"), Db::Text::of(filter.from));
    if (filter.to.isValid())
        add(QStringLiteral("\"时间\" < ?"), Db::Text::of(filter.to.addDays(1)));
    // A number matches the text a ride keeps it as ("07" is not 7), as when rides are kept.
    if (filter.elevator)
        add(QStringLiteral("\"控制器号\" = ?"), Db::Text::of(*filter.elevator));
    if (filter.number)
        add(QStringLiteral("\"用户编号\" = ?"), Db::Text::of(*filter.number));
    if (!filter.operation.isEmpty())
        add(QStringLiteral("\"操作\" = ?"), filter.operation);
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// The refusal of a filter's number below 0. A text that is no number reaches here as kNotANumber,
// which has no text of its own to repeat.
QString refusedNumber(const QString& field, int number)
{
    return number == kNotANumber ? field + QStringLiteral("应为数字")
                                 : QStringLiteral("%1应为数字：%2").arg(field).arg(number);
}

// The ride of a record card's record, collected from the elevator and read at readAt.
Ride rideOf(const UsageRecord& record, int elevator, const QDateTime& readAt)
{
    Ride r;
    r.time = record.time;
    r.elevator = elevator;
    r.operation = record.kind;
    r.number = record.cardNumber;
    r.readAt = readAt;
    return r;
}

// "a = ? AND b = ?" for the columns.
QString matching(const std::vector<Db::TextColumn<Ride>>& columns)
{
    QStringList terms;
    for (const Db::TextColumn<Ride>& c : columns)
        terms << Db::quoted(c.name) + QStringLiteral(" = ?");
    return terms.join(QStringLiteral(" AND "));
}

// Adds one ride unless it is kept already, as the same texts of its key; *added counts those
// added.
bool insertRide(QSqlQuery& q, const Ride& ride, int* added, QString* error)
{
    // Made once: a record card holds up to 902 rides.
    static const QString kept
        = QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(kTable, matching(Db::rideKeyColumns()));
    static const QString insert
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(kTable, Db::columnList(Db::rideColumns()),
                  QStringList(int(Db::rideColumns().size()), QStringLiteral("?")).join(QStringLiteral(", ")));
    const QString what = QStringLiteral("无法保存乘梯记录");
    if (!Db::run(q, kept, Db::columnValues(Db::rideKeyColumns(), ride), what, error))
        return false;
    if (q.next() && q.value(0).toInt() > 0)
        return true;
    if (!Db::run(q, insert, Db::columnValues(Db::rideColumns(), ride), what, error))
        return false;
    ++*added;
    return true;
}

bool remember(QSqlQuery& q, const QString& uid, const QString& elevator, QString* error)
{
    const QString what = QStringLiteral("无法记住记录卡的电梯");
    return Db::run(q, QStringLiteral("DELETE FROM \"RecordCardElevator\" WHERE \"UID\" = ?"), { uid }, what,
               error)
        && Db::run(q,
            QStringLiteral("INSERT INTO \"RecordCardElevator\" (\"UID\", \"控制器号\") VALUES (?, ?)"),
            { uid, elevator }, what, error);
}

Ride rideFrom(const QSqlQuery& q)
{
    Ride r;
    r.key = q.value(0).toLongLong();
    Db::readColumns(q, Db::rideColumns(), r, nullptr, 1); // a list shows what it can read
    return r;
}

} // namespace

namespace RideHistory {

QStringList listHeads()
{
    // The times are the workbook's date columns, the elevator and card numbers its number columns.
    return { QStringLiteral("乘梯时间"), QStringLiteral("电梯编号"), QStringLiteral("操作"),
        QStringLiteral("用户编号/扇区/状态"), QStringLiteral("UID/密码"), QStringLiteral("楼层"),
        QStringLiteral("读取时间") };
}

QString cell(const Ride& ride, Column column)
{
    switch (column) {
    case TimeColumn:
        return MinuteText(ride.time);
    case ElevatorColumn:
        return QString::number(ride.elevator);
    case OperationColumn:
        return ride.operation;
    case NumberColumn:
        return QString::number(ride.number);
    case UidColumn:
        return ride.uid;
    case FloorColumn:
        return ride.floor;
    case ReadAtColumn:
        return SecondText(ride.readAt);
    case ColumnCount:
        break;
    }
    return QString();
}

QStringList cells(const Ride& ride)
{
    QStringList texts;
    for (int c = 0; c < ColumnCount; ++c)
        texts << cell(ride, Column(c));
    return texts;
}

QStringList operations()
{
    return { QStringLiteral("用户卡乘梯"), QStringLiteral("物业卡乘梯") };
}

bool groupByName(const QString& word, GroupBy* by)
{
    if (word == QLatin1String("day"))
        *by = GroupBy::Day;
    else if (word == QLatin1String("hour"))
        *by = GroupBy::Hour;
    else if (word == QLatin1String("elevator"))
        *by = GroupBy::Elevator;
    else
        return false;
    return true;
}

QString validateFilter(const RideFilter& filter)
{
    if (filter.from.isValid() && filter.to.isValid() && filter.to < filter.from)
        return QStringLiteral("截止日期不能早于起始日期！");
    if (filter.elevator && *filter.elevator < 0)
        return refusedNumber(QStringLiteral("电梯编号"), *filter.elevator);
    if (filter.number && *filter.number < 0)
        return refusedNumber(QStringLiteral("用户编号"), *filter.number);
    return QString();
}

bool rememberedElevator(const QString& uid, std::optional<int>* elevator, QString* error)
{
    QSqlQuery q(Db::connection());
    if (!Db::run(q, QStringLiteral("SELECT \"控制器号\" FROM \"RecordCardElevator\" WHERE \"UID\" = ?"),
            { uid }, QStringLiteral("无法读取记录卡的电梯"), error))
        return false;
    elevator->reset();
    // A number that does not read is none remembered.
    if (q.next() && !Db::Text::read(q.value(0).toString(), *elevator))
        elevator->reset();
    return true;
}

bool keep(const QVector<UsageRecord>& rides, const QString& uid, int elevator, int* added, QString* error)
{
    *added = 0;
    Elevator found;
    if (!ElevatorRegister::findElevator(elevator, found, error))
        return false;
    const QDateTime readAt = ClockReading(Clock::now());
    int newRides = 0;
    const bool kept = Db::inTransaction(QStringLiteral("无法保存乘梯记录"), error, [&] {
        QSqlQuery q(Db::connection());
        for (const UsageRecord& ride : rides)
            if (!insertRide(q, rideOf(ride, elevator, readAt), &newRides, error))
                return false;
        return uid.isEmpty() || remember(q, uid, Db::Text::of(elevator), error);
    });
    if (kept)
        *added = newRides;
    return kept;
}

bool importRecordCard(const QByteArray& area, const QString& uid, int elevator, int* added, QString* error)
{
    return keep(parseRecordArea(area), uid, elevator, added, error);
}

RideQuery countQuery(const RideFilter& filter)
{
    RideQuery query;
    query.sql = QStringLiteral("SELECT count(*) FROM ") + kTable + whereClause(filter, query.values);
    return query;
}

RideQuery pageQuery(const RideFilter& filter, Column orderBy, bool ascending, int offset, int limit)
{
    RideQuery query;
    const QString direction = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    query.sql = QStringLiteral("SELECT rid, ") + Db::columnList(Db::rideColumns()) + QStringLiteral(" FROM ")
        + kTable + whereClause(filter, query.values) + QStringLiteral(" ORDER BY ") + orderColumn(orderBy)
        + direction + QStringLiteral(", rid") + direction
        + QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(offset);
    return query;
}

RideQuery statsQuery(const RideFilter& filter, GroupBy by)
{
    // substr counts characters from 1 in both engines: the day is the first ten, the hour two
    // from the twelfth.
    QString group;
    switch (by) {
    case GroupBy::Day:
        group = QStringLiteral("substr(\"时间\", 1, 10)");
        break;
    case GroupBy::Hour:
        group = QStringLiteral("substr(\"时间\", 12, 2)");
        break;
    case GroupBy::Elevator:
        group = QStringLiteral("CAST(\"控制器号\" AS INTEGER)");
        break;
    }
    RideQuery query;
    query.sql = QStringLiteral("SELECT ") + group + QStringLiteral(", count(*) FROM ") + kTable
        + whereClause(filter, query.values) + QStringLiteral(" GROUP BY ") + group
        + QStringLiteral(" ORDER BY ") + group;
    return query;
}

bool count(const RideFilter& filter, int* rides, QString* error)
{
    const RideQuery query = countQuery(filter);
    QSqlQuery q(Db::connection());
    if (!Db::run(q, query.sql, query.values, QStringLiteral("无法读取乘梯记录"), error))
        return false;
    *rides = q.next() ? q.value(0).toInt() : 0;
    return true;
}

namespace {

    // Each ride of the query in turn, read as it goes; read may stop the walk by returning false.
    bool forEach(const RideQuery& query, const std::function<bool(const Ride&)>& read, QString* error)
    {
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true);
        if (!Db::run(q, query.sql, query.values, QStringLiteral("无法读取乘梯记录"), error))
            return false;
        while (q.next())
            if (!read(rideFrom(q)))
                break;
        return true;
    }

} // namespace

bool page(const RideFilter& filter, Column orderBy, bool ascending, int offset, int limit,
    QVector<Ride>& rides, QString* error)
{
    return forEach(
        pageQuery(filter, orderBy, ascending, offset, limit),
        [&](const Ride& ride) {
            rides.append(ride);
            return true;
        },
        error);
}

bool stats(const RideFilter& filter, GroupBy by, QVector<QPair<QString, int>>& counts, QString* error)
{
    const RideQuery query = statsQuery(filter, by);
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    if (!Db::run(q, query.sql, query.values, QStringLiteral("无法统计乘梯记录"), error))
        return false;
    while (q.next())
        counts.append({ q.value(0).toString(), q.value(1).toInt() });
    return true;
}

bool idleOwners(const RideFilter& filter, QVector<QPair<QString, QString>>& idle, int* owners, QString* error)
{
    RideFilter range;
    range.from = filter.from;
    range.to = filter.to;
    QVariantList values;
    QString rides = whereClause(range, values);
    rides += (rides.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
        + QStringLiteral("r.\"用户编号\" = u.\"卡号\" AND r.\"操作\" = ?");
    values << operations().first();
    const QString what = QStringLiteral("无法读取业主的乘梯记录");
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    if (!Db::run(q,
            QStringLiteral(
                "SELECT u.\"卡号\", u.\"姓名\" FROM \"UserIcinfo\" u WHERE NOT EXISTS (SELECT 1 FROM ")
                + kTable + QStringLiteral(" r") + rides
                + QStringLiteral(") ORDER BY CAST(u.\"卡号\" AS INTEGER), u.rid"),
            values, what, error))
        return false;
    while (q.next())
        idle.append({ q.value(0).toString(), q.value(1).toString() });
    if (!Db::run(q, QStringLiteral("SELECT count(*) FROM \"UserIcinfo\""), {}, what, error))
        return false;
    *owners = q.next() ? q.value(0).toInt() : 0;
    return true;
}

bool exportList(const RideFilter& filter, Column orderBy, bool ascending, bool tsv, const QString& path,
    QString* message, QString* error)
{
    // Written as the rides are read, so that a million rides take no more memory than a few.
    int total = 0;
    if (!count(filter, &total, error))
        return false;
    const QString extension = tsv ? QStringLiteral("tsv") : QStringLiteral("xlsx");
    const QString file
        = path.isEmpty() ? ListExport::pathNextToDatabase(QStringLiteral("乘梯记录"), extension) : path;
    ListExport::Writer writer;
    if (!writer.open(file, tsv ? ListExport::Format::Tsv : ListExport::Format::Xlsx, listHeads(), error))
        return false;
    bool rowFailed = false;
    const bool read = forEach(
        pageQuery(filter, orderBy, ascending, 0, total),
        [&](const Ride& ride) {
            rowFailed = !writer.addRow(cells(ride), error);
            return !rowFailed;
        },
        error);
    if (!read || rowFailed || !writer.finish(error))
        return false;
    if (message)
        *message = QStringLiteral("乘梯记录保存成功!\n") + file;
    return true;
}

} // namespace RideHistory
