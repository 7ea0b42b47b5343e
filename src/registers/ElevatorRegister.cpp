/*
 * Keeps the elevator register in the controlinfo table: select turns an optional WHERE clause into
 * rows ordered by rid, using the column mapping from Db::elevatorColumns plus RecordNum. Saving
 * first validates the numbers and the floor layout, then checks number and name uniqueness and
 * writes inside one transaction. Lookups by number go through holding, lookups by name through an
 * exact ControlName match, and an unknown elevator name still yields a floor table. duplicates
 * reads every row and reports numbers and names held by more than one row.
 */
#include "registers/ElevatorRegister.h"

#include "db/Database.h"
#include "db/RecordColumns.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

const std::vector<Db::TextColumn<Elevator>>& kColumns = Db::elevatorColumns();
// RecordNum follows the mapped columns, so its value sits at index kColumns.size() of each row.
const QString kSelect = QStringLiteral("SELECT ") + Db::columnList(kColumns)
    + QStringLiteral(", \"RecordNum\" FROM controlinfo");

// How a stored text that does not convert is met: a list shows the row with the field's default
// (a file of an older program may hold anything), the one elevator to be edited is refused, so
// that a save cannot lose the text.
enum class Unreadable { Pass, Refuse };

QVector<ElevatorRegister::Row> select(const QString& where, const QVariantList& values, QString* error,
    int limit = -1, Unreadable unreadable = Unreadable::Pass)
{
    QVector<ElevatorRegister::Row> out;
    QSqlQuery q(Db::connection());
    QString sql = kSelect + where + QStringLiteral(" ORDER BY rid");
    // A limit of 0 or below reads every row.
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    if (!Db::run(q, sql, values, QStringLiteral("读取电梯信息失败"), error))
        return out;
    QString problem;
    while (q.next()) {
        ElevatorRegister::Row r;
        // With Pass the row is kept with whatever readColumns left in its fields, and the problem
        // goes unreported.
        if (!Db::readColumns(q, kColumns, r.elevator, &problem) && unreadable == Unreadable::Refuse) {
            if (error)
                *error = QStringLiteral("读取电梯信息失败：") + problem;
            // With Refuse one bad row discards every row read so far, so the caller gets an empty
            // result and the reason.
            return {};
        }
        r.recordNum = q.value(int(kColumns.size())).toString();
        out.append(r);
    }
    return out;
}

bool wholeNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// The rows holding the number, in table order.
QVector<ElevatorRegister::Row> holding(
    int number, QString* error, int limit = -1, Unreadable unreadable = Unreadable::Pass)
{
    return select(QStringLiteral(" WHERE ") + Db::holdsNumber(QStringLiteral("ControlNo")),
        { Db::Text::of(number) }, error, limit, unreadable);
}

QString outOfRange(const QString& field, ElevatorRegister::Range range)
{
    return QStringLiteral("%1必须是%2到%3之间的整数!").arg(field).arg(range.low).arg(range.high);
}

bool within(int value, ElevatorRegister::Range range)
{
    return value >= range.low && value <= range.high;
}

// The elevator numbers in the register, by row key; a row whose number does not read has none.
bool storedNumbers(QVector<QPair<QVariant, std::optional<int>>>* rows, QString* error, const QString& what)
{
    QSqlQuery q(Db::connection());
    if (!Db::run(q, QStringLiteral("SELECT rid, \"ControlNo\" FROM \"controlinfo\" ORDER BY rid"), {}, what,
            error))
        return false;
    while (q.next()) {
        std::optional<int> number;
        // A ControlNo that does not read leaves the number empty, so that row matches no number
        // comparison.
        Db::Text::read(q.value(1).toString(), number);
        rows->append({ q.value(0), number });
    }
    return true;
}

bool refuse(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Whether a row other than replaced (invalid for a new elevator) has the name: the blacklist
// and the owners' elevator slots find an elevator by its name. False with *error on a
// database error.
bool nameTaken(
    const QString& name, const QVariant& replaced, bool* taken, QString* error, const QString& what)
{
    QSqlQuery q(Db::connection());
    if (!Db::run(q, QStringLiteral("SELECT rid FROM \"controlinfo\" WHERE trim(\"ControlName\") = ?"),
            { name.trimmed() }, what, error))
        return false;
    *taken = false;
    // With an invalid replaced any matching row counts; otherwise only a row with another rid
    // does, so an edited elevator may keep its own name. The loop stops at the first hit.
    while (q.next() && !*taken)
        *taken = !replaced.isValid() || q.value(0) != replaced;
    return true;
}

// One line for each group of two or more rows sharing a key, in table order of the group's
// first row: "<head of the key>：<the rows' labels joined by 、>".
QStringList groupsOfTwoOrMore(
    const QVector<QPair<QString, QString>>& keyAndLabel, const std::function<QString(const QString&)>& head)
{
    QStringList keys;
    QHash<QString, QStringList> labels;
    for (const auto& [key, label] : keyAndLabel) {
        // QHash keeps no order, so keys records each key on first sight to keep table order.
        if (!labels.contains(key))
            keys << key;
        labels[key] << label;
    }
    QStringList lines;
    for (const QString& key : keys)
        if (labels.value(key).size() > 1)
            lines << head(key) + QStringLiteral("：") + labels.value(key).join(QStringLiteral("、"));
    return lines;
}

} // namespace

int ElevatorRegister::proposeElevatorNumber(QString* error)
{
    QVector<QPair<QVariant, std::optional<int>>> rows;
    if (!storedNumbers(&rows, error, QStringLiteral("无法提议电梯编号")))
        return 0;
    const int n = int(rows.size());
    if (n == 0)
        return 1;
    // A register of 1000 rows or more gets 0 without a search.
    if (n >= 1000)
        return 0;
    QSet<int> used;
    for (const auto& row : rows)
        if (row.second)
            used.insert(*row.second);
    int proposal = 0;
    // Keeps the highest unused number in 1..min(n+1, NumberRange.high); n rows hold at most n
    // numbers, so one of 1..n+1 is free unless the range cap cuts it off. Numbers 1, 2, 4 give n =
    // 3, v runs 1..4, and 3 is proposed; numbers 1, 2, 3 give 4.
    for (int v = 1; v <= qMin(n + 1, NumberRange.high); ++v)
        if (!used.contains(v))
            proposal = v;
    return proposal;
}

Elevator ElevatorRegister::newElevator(QString* error)
{
    Elevator d;
    QString problem;
    const int number = proposeElevatorNumber(&problem);
    // On a lookup error the number stays unset and the problem is passed on; a 0 returned without
    // error is still set.
    if (problem.isEmpty())
        d.number = number;
    if (error)
        *error = problem;
    return d;
}

QString ElevatorRegister::validateElevator(const Elevator& elevator)
{
    // The number is optional; an unset one is reported before any range check.
    if (!elevator.number)
        return QStringLiteral("电梯编号不能为空，请添加!");
    if (elevator.name.isEmpty())
        return QStringLiteral("电梯名称不能为空，请添加!");
    if (!within(*elevator.number, NumberRange))
        return outOfRange(QStringLiteral("电梯编号"), NumberRange);
    if (!within(elevator.openTime, OpenTimeRange))
        return outOfRange(QStringLiteral("楼层开放时间"), OpenTimeRange);
    if (!within(elevator.autoFloorTime, FloorSelectTimeRange))
        return outOfRange(QStringLiteral("自动选层时间"), FloorSelectTimeRange);
    if (!within(elevator.visitorLinkTime, VisitorLinkTimeRange))
        return outOfRange(QStringLiteral("访客联动时间"), VisitorLinkTimeRange);
    // The floor layout is checked last, so the first failing field decides the message.
    return validateFloorLayout(
        elevator.basements, elevator.topFloor, elevator.publicFloor, elevator.floorOrder);
}

QString ElevatorRegister::validateFloorLayout(int down, int top, int pub, const QString& floorOrder)
{
    if (down < 0 || down > FloorTable::Positions)
        return QStringLiteral("地下楼层必须是0到64之间的整数!");
    if (top < 0 || top > FloorTable::Positions)
        return QStringLiteral("顶层楼层必须是0到64之间的整数!");
    // Basements and top floors share FloorTable::Positions: down 3 with top 5 needs 8 positions.
    if (top + down > FloorTable::Positions)
        return QStringLiteral("顶层楼层与地下楼层之和不能超过64!");
    if (pub < -FloorTable::Positions || pub > FloorTable::Positions)
        return QStringLiteral("公共楼层必须是-64到64之间的整数!");
    // An empty order means none is set and needs no check.
    if (floorOrder.isEmpty())
        return QString();
    const QStringList pieces = floorOrder.split(QLatin1Char(','));
    if (pieces.size() > FloorTable::Positions)
        return QStringLiteral("自定义楼层顺序最多只能有64层!");
    for (int k = 0; k < pieces.size(); ++k) {
        int floor = 0;
        // Each piece becomes one byte on the elevator number card.
        if (pieces.at(k) != pieces.at(k).trimmed() || !wholeNumber(pieces.at(k), &floor) || floor < -128
            || floor > 255)
            return QStringLiteral("自定义楼层顺序的第%1项“%2”不是有效的楼层!").arg(k + 1).arg(pieces.at(k));
    }
    return QString();
}

bool ElevatorRegister::SaveElevator(const Elevator& elevator, std::optional<int> editedNumber, QString* error)
{
    const QString problem = validateElevator(elevator);
    if (!problem.isEmpty())
        return refuse(error, problem);
    // validateElevator has already refused an unset number.
    const int number = *elevator.number;
    const QString what = QStringLiteral("保存电梯信息失败");
    // The check and the write are one transaction; the unique index on the number guards a
    // second workstation.
    return Db::inTransaction(what, error, [&] {
        QVector<QPair<QVariant, std::optional<int>>> rows;
        if (!storedNumbers(&rows, error, what))
            return false;
        // rid is set only when the row holding the number is the one being edited; another row
        // with the number refuses the save, and an unknown number leaves rid invalid, so the
        // elevator is inserted.
        QVariant rid;
        for (const auto& row : rows) {
            if (row.second != number)
                continue;
            if (editedNumber != number)
                return refuse(error, QStringLiteral("编号为%1的电梯已存在，请重新填写!").arg(number));
            rid = row.first;
            break;
        }
        bool taken = false;
        if (!nameTaken(elevator.name, rid, &taken, error, what))
            return false;
        if (taken)
            return refuse(error, QStringLiteral("电梯名称已存在，请重新填写!"));
        // The public time follows the open time.
        Elevator stored = elevator;
        stored.publicTime = stored.openTime;
        // Values are bound by position, so both statements list their columns in kColumns order;
        // the UPDATE adds rid last for its WHERE.
        QVariantList values = Db::columnValues(kColumns, stored);
        QString sql;
        if (rid.isValid()) {
            sql = QStringLiteral(
                "UPDATE \"controlinfo\" SET \"ControlNo\" = ?, \"ControlName\" = ?, \"sxtime\" = ?, "
                "\"dxtime\" = ?, "
                "kzqtime = ?, fkldtime = ?, \"地下楼层\" = ?, \"顶层楼层\" = ?, \"公共楼层\" = ?, "
                "\"楼层顺序\" = ? WHERE rid = ?");
            values << rid;
        } else {
            sql = QStringLiteral("INSERT INTO \"controlinfo\" (\"ControlNo\", \"ControlName\", \"sxtime\", "
                                 "\"dxtime\", \"kzqtime\", "
                                 "fkldtime, \"地下楼层\", \"顶层楼层\", \"公共楼层\", \"楼层顺序\") "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        }
        QSqlQuery q(Db::connection());
        return Db::run(q, sql, values, what, error);
    });
}

bool ElevatorRegister::addElevator(const Elevator& elevator, QString* error)
{
    return SaveElevator(elevator, std::nullopt, error);
}

bool ElevatorRegister::LoadElevator(int number, Elevator& elevator, QString* error)
{
    // Refuse makes an unreadable stored text fail the load instead of handing defaults to an
    // editor.
    const QVector<Row> rows = holding(number, error, 1, Unreadable::Refuse);
    if (rows.isEmpty())
        return false;
    // Copies the elevator fields one by one; the row's recordNum is not part of Elevator.
    const Elevator& d = rows.first().elevator;
    elevator.number = d.number;
    elevator.name = d.name;
    elevator.openTime = d.openTime;
    elevator.autoFloorTime = d.autoFloorTime;
    elevator.publicTime = d.publicTime;
    elevator.visitorLinkTime = d.visitorLinkTime;
    elevator.basements = d.basements;
    elevator.topFloor = d.topFloor;
    elevator.publicFloor = d.publicFloor;
    elevator.floorOrder = d.floorOrder;
    return true;
}

bool ElevatorRegister::findElevator(int number, Elevator& elevator, QString* error)
{
    // An out-of-range number is refused before any query.
    if (!within(number, NumberRange))
        return refuse(error, outOfRange(QStringLiteral("电梯编号"), NumberRange));
    QString problem;
    if (LoadElevator(number, elevator, &problem))
        return true;
    // An empty problem means the query ran but found no row.
    return refuse(error, problem.isEmpty() ? QStringLiteral("电梯编号%1不存在！").arg(number) : problem);
}

int ElevatorRegister::DeleteElevator(int number, QString* error)
{
    QSqlQuery q(Db::connection());
    // Only the first row by rid holding the number is deleted, so a duplicated number loses one
    // row per call.
    if (!Db::run(q,
            QStringLiteral("DELETE FROM \"controlinfo\" WHERE rid = (SELECT rid FROM \"controlinfo\" WHERE ")
                + Db::holdsNumber(QStringLiteral("ControlNo")) + QStringLiteral(" ORDER BY rid LIMIT 1)"),
            { Db::Text::of(number) }, QStringLiteral("删除电梯失败"), error))
        return 0;
    // Gives 1 when a row went, 0 when none matched or the query failed.
    return q.numRowsAffected() > 0 ? 1 : 0;
}

QStringList ElevatorRegister::duplicates(QString* error)
{
    QString problem;
    const QVector<Row> rows = allRows(&problem);
    // allRows reads with Pass, so an error here comes from the query, not from an unreadable
    // field.
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return {};
    }
    QVector<QPair<QString, QString>> byNumber, byName;
    for (const Row& row : rows) {
        const Elevator& d = row.elevator;
        const QString number = Db::Text::of(d.number);
        // Rows without a number join only the name check; names are compared trimmed and blank
        // ones are left out.
        if (d.number)
            byNumber.append({ number, QStringLiteral("“%1”").arg(d.name) });
        if (!d.name.trimmed().isEmpty())
            byName.append({ d.name.trimmed(), QStringLiteral("编号") + number });
    }
    return groupsOfTwoOrMore(byNumber, [](const QString& number) {
        return QStringLiteral("电梯编号%1重复").arg(number);
    }) + groupsOfTwoOrMore(byName, [](const QString& name) {
        return QStringLiteral("电梯名称“%1”重复").arg(name);
    });
}

QVector<ElevatorRegister::Row> ElevatorRegister::allRows(QString* error)
{
    return select(QString(), {}, error);
}

QVector<ElevatorRegister::Row> ElevatorRegister::search(int kind, const QString& text, QString* error)
{
    // Kind 0 searches by the number numberFromText gives; any other kind matches ControlName
    // exactly, untrimmed.
    if (kind == 0)
        return holding(numberFromText(text), error, 1);
    return select(QStringLiteral(" WHERE \"ControlName\" = ?"), { text }, error, 1);
}

QStringList ElevatorRegister::names(QString* error)
{
    QStringList out;
    for (const Row& r : allRows(error))
        out << r.elevator.name;
    return out;
}

FloorTable ElevatorRegister::floorTableForName(const QString& elevatorName)
{
    const QVector<Row> rows
        = select(QStringLiteral(" WHERE \"ControlName\" = ?"), { elevatorName }, nullptr, 1);
    // An unknown name still gives a table, built from zero basements, FloorTable::Positions top
    // floors and no custom order.
    if (rows.isEmpty())
        return FloorTableFor(0, FloorTable::Positions, QString());
    const Elevator& d = rows.first().elevator;
    return FloorTableFor(d.basements, d.topFloor, d.floorOrder);
}

QStringList ElevatorRegister::floorListItems(const FloorTable& table)
{
    QStringList items;
    // Each floor name gets the suffix 层 for the list.
    for (const QString& name : table.FloorList)
        items << name + QStringLiteral("层");
    return items;
}
