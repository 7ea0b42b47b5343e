/*
 * Keeps the owner register in the UserIcinfo table: list rows and keys in rid order, one owner
 * loaded whole (elevator slots looked up, cards read from 用户发卡), single and batch saves, deletion,
 * and number proposals. Every write passes first through normalize, which refuses the first
 * invalid field and fixes the stored form; rowSql and execRow then bind the written columns in one
 * shared order, with rid last for an update. Numbers are found with the same scheme throughout:
 * start one past the largest stored number, and go back to 1 when that runs out. The
 * OwnerElevators helpers at the top and the floor helpers at the end work on the fixed array of
 * elevator slots each owner carries.
 */
#include "registers/OwnerRegister.h"

#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Database.h"
#include "db/RecordColumns.h"
#include "registers/ElevatorRegister.h"
#include "registers/OwnerTopUp.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <climits>
#include <set>

// A slot counts as taken when it has a name or an elevator number; floors or a room number alone
// do not make it taken.
bool OwnerElevators::isTaken(int slot) const
{
    return !elevators.at(slot).name.isEmpty() || elevators.at(slot).number.has_value();
}

int OwnerElevators::takenCount() const
{
    int n = 0;
    for (int s = 0; s < int(elevators.size()); ++s)
        n += isTaken(s) ? 1 : 0;
    return n;
}

// Returns the lowest slot that is not taken, or -1 when all are; addElevator relies on the -1.
int OwnerElevators::firstFree() const
{
    for (int s = 0; s < int(elevators.size()); ++s)
        if (!isTaken(s))
            return s;
    return -1;
}

// Basements, top floor and floor order stay as they were, but isTaken looks only at the name and
// number, so the slot reads as free afterwards.
void OwnerElevators::clear(int slot)
{
    OwnerElevator& e = elevators.at(slot);
    e.name.clear();
    e.number.reset();
    e.floors.reset();
    e.roomNumber.clear();
}

namespace OwnerRegister {

namespace {

    const QString kTable = QStringLiteral("UserIcinfo");

    QString dbError(const QString& what, const QSqlError& e)
    {
        return what + QStringLiteral("：") + Db::errorText(e);
    }

    void setError(QString* error, const QString& text)
    {
        if (error)
            *error = text;
    }

    // selectList and loadRows both use this list, so rowFromQuery finds the same columns at the
    // same positions in either query.
    QString listColumns()
    {
        return Db::columnList(Db::ownerListColumns());
    }

    // where is empty or starts with a space, as searchCondition gives it, e.g. " WHERE \"姓名\" =
    // ?".
    QString selectList(const QString& where)
    {
        return QStringLiteral("SELECT ") + listColumns() + QStringLiteral(" FROM ") + Db::quoted(kTable)
            + where + QStringLiteral(" ORDER BY rid");
    }

    // The list row of a query whose columns from the first on are those of the owner list. A
    // text that does not convert shows empty rather than stopping the list.
    ListRow rowFromQuery(const QSqlQuery& q, int first = 0)
    {
        Owner o;
        Db::readColumns(q, Db::ownerListColumns(), o, nullptr, first);
        return listRow(o);
    }

    // The keys of the owners matching where, in table order; *candidate as allRows gives it.
    QVector<qint64> selectKeys(
        const QString& where, const QVariantList& values, int* candidate, QString* error)
    {
        // Without an order SQLite reads the keys from the narrowest index rather than from the
        // whole table; the keys are put in table order here.
        QVector<qint64> keys;
        // On a read failure the keys read so far are returned and *candidate is left as it was.
        if (!Db::readKeys(QStringLiteral("SELECT rid FROM ") + Db::quoted(kTable) + where, values, keys,
                QStringLiteral("读取用户信息失败"), error))
            return keys;
        std::sort(keys.begin(), keys.end());
        // This candidate is one past the largest number in the whole table, not one past the
        // largest among the matched keys.
        if (candidate)
            *candidate = numberCandidate(error);
        return keys;
    }

    // The key of the owner's row, invalid when there is none; false on a database error.
    bool findOwnerRow(QSqlQuery& q, int number, QVariant* rid)
    {
        // The number is bound in the form Db::Text::of gives, the same form LoadOwner, loadCards
        // and DeleteOwner use, so all of them reach the row with the lowest rid for that number.
        q.prepare(QStringLiteral("SELECT rid FROM ") + Db::quoted(kTable)
            + QStringLiteral(" WHERE \"卡号\" = ? ORDER BY rid LIMIT 1"));
        q.addBindValue(Db::Text::of(number));
        if (!q.exec())
            return false;
        *rid = q.next() ? q.value(0) : QVariant();
        return true;
    }

    QString searchCondition(SearchField field)
    {
        // A field outside searchFields falls back to 卡号; the column name always comes from that
        // fixed list, and only the search text is bound.
        const QString column = searchFields().value(field, QStringLiteral("卡号"));
        return QStringLiteral(" WHERE ") + Db::quoted(column) + QStringLiteral(" = ?");
    }

    QVector<ListRow> selectRows(
        const QString& where, const QVariantList& values, int* candidate, QString* error)
    {
        QVector<ListRow> rows;
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true);
        if (!q.prepare(selectList(where))) {
            setError(error, dbError(QStringLiteral("读取用户信息失败"), q.lastError()));
            return rows;
        }
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            setError(error, dbError(QStringLiteral("读取用户信息失败"), q.lastError()));
            return rows;
        }
        // The candidate starts at 1 and ends one past the largest number listed: for numbers 3, 7,
        // 5 it goes 4, 8, 8, and an empty list leaves 1.
        int next = 1;
        while (q.next()) {
            rows.append(rowFromQuery(q));
            advanceCandidate(next, rows.last()[NumberColumn]);
        }
        if (candidate)
            *candidate = next;
        return rows;
    }

    // A slot without an elevator keeps what its row holds, so that a save writes it back as it was.
    void lookUpElevator(OwnerElevator& slot, QString* error)
    {
        // A slot with no elevator number is left exactly as it was read.
        if (!slot.number)
            return;
        Elevator e;
        if (ElevatorRegister::LoadElevator(*slot.number, e, error)) {
            slot.name = e.name;
            slot.basements = e.basements;
            slot.topFloor = e.topFloor;
            slot.floorOrder = e.floorOrder;
            return;
        }
        // The elevator could not be loaded: the number stays, so the slot is still taken, and
        // topFloor is set to every position, so floorDisplay names each checked position as a
        // floor above ground.
        slot.name.clear();
        slot.basements = 0;
        slot.topFloor = FloorTable::Positions;
        slot.floorOrder.clear();
    }

    // Cards are matched by 用户ID against the number's text. A repeated card ID is skipped, keeping
    // the first remark, reading stops at kMaxCards, and cardCount is the number kept, not the
    // number of rows.
    bool loadCards(int number, Owner& owner, QString* error)
    {
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true);
        q.prepare(
            QStringLiteral("SELECT \"卡ID\", \"备注\" FROM \"用户发卡\" WHERE \"用户ID\" = ? ORDER BY rid"));
        q.addBindValue(Db::Text::of(number));
        if (!q.exec()) {
            setError(error, dbError(QStringLiteral("读取用户发卡失败"), q.lastError()));
            return false;
        }
        owner.cards.clear();
        QSet<QString> seen;
        while (q.next() && owner.cards.size() < kMaxCards) {
            const QString uid = q.value(0).toString();
            if (seen.contains(uid))
                continue;
            seen.insert(uid);
            owner.cards.append({ uid, q.value(1).toString() });
        }
        owner.cardCount = int(owner.cards.size());
        return true;
    }

    // A whole number of digits only within [low, high].
    bool digitsWithin(const QString& text, qint64 low, qint64 high, qint64* value = nullptr)
    {
        // At most ten digits, so toLongLong cannot overflow; the text is trimmed, so " 0201" reads
        // as 201. *value is set even when it falls outside the range.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
        if (!digits.match(text.trimmed()).hasMatch())
            return false;
        const qint64 v = text.trimmed().toLongLong();
        if (value)
            *value = v;
        return v >= low && v <= high;
    }

    // Tab, newline, NUL and the like: they would break the lists, the exports and the lines of
    // the command line.
    bool hasControlCharacter(const QString& text)
    {
        return std::any_of(
            text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    }

    // The refusal message, with *field set to the field it names when field is given.
    bool numberWithin(int number)
    {
        return number >= 1 && number <= kMaxOwnerNumber;
    }

    QString numberRangeText()
    {
        return QStringLiteral("卡号必须是1到65535之间的整数!");
    }

    QString refuse(QString* field, const QString& name, const QString& message)
    {
        if (field)
            *field = name;
        return message;
    }

    // The first refusal of the owner's own texts and flags, empty when there is none.
    QString textProblem(const Owner& owner, QString* field)
    {
        // Name, address and phone are checked in that order; the first one holding a control
        // character is reported, with the field named by the same word the message uses.
        const struct {
            const QString& text;
            const char* field;
        } texts[] = { { owner.name, "姓名" }, { owner.address, "住址" }, { owner.phone, "电话" } };
        for (const auto& t : texts)
            if (hasControlCharacter(t.text))
                return refuse(field, QString::fromUtf8(t.field),
                    QStringLiteral("%1不能包含制表符、换行等控制字符!").arg(QString::fromUtf8(t.field)));
        // An absent top-up counter passes this check; only a present value outside 0 to 255 is
        // refused.
        if (owner.topUpCounter && (*owner.topUpCounter < 0 || *owner.topUpCounter > 255))
            return refuse(
                field, QStringLiteral("充值次数"), QStringLiteral("充值次数必须是0到255之间的整数!"));
        return QString();
    }

    // The owner as it is stored: validated, numbers without leading zeros, dates "yyyy-MM-dd",
    // times "HH:mm:ss". Returns the refusal message, empty when the owner can be saved; *field
    // (when given) names the field refused: 卡号, 姓名, 有效次数, ..., 电梯i, 楼层i, 门牌号i of slot i.
    QString normalize(const Owner& in, Owner& out, QString* field = nullptr)
    {
        // out starts as a copy of in, so fields no check touches are stored as given. The checks
        // run as number, texts, use count, time window, password, elevators, and the first failure
        // is the only one returned.
        out = in;
        if (!numberWithin(in.number))
            return refuse(field, QStringLiteral("卡号"), numberRangeText());
        const QString problem = textProblem(in, field);
        if (!problem.isEmpty())
            return problem;
        OwnerLimits& l = out.limits;
        if (l.useCount && (*l.useCount < 0 || *l.useCount > kMaxUseCount))
            return refuse(
                field, QStringLiteral("有效次数"), QStringLiteral("有效次数必须是0到9999之间的整数!"));
        // With a window, both times must be valid; weekdays are not checked.
        if (l.timeWindow.enabled) {
            if (!l.timeWindow.start.isValid())
                return refuse(
                    field, QStringLiteral("起始时间"), QStringLiteral("起始时间不是有效的时间(时:分:秒)!"));
            if (!l.timeWindow.end.isValid())
                return refuse(
                    field, QStringLiteral("截止时间"), QStringLiteral("截止时间不是有效的时间(时:分:秒)!"));
        } else {
            // Without a window the row keeps no day and the whole day.
            l.weekdays = {};
            l.timeWindow.start = QTime(1, 0);
            l.timeWindow.end = QTime(23, 59, 59);
        }
        // The password must fit in an unsigned 32-bit value.
        if (out.password && (*out.password < 0 || *out.password > 0xFFFFFFFFLL))
            return refuse(
                field, QStringLiteral("乘梯密码"), QStringLiteral("乘梯密码必须是0到4294967295之间的数字!"));
        OwnerElevators taken { out.elevators };
        if (taken.takenCount() == 0)
            return refuse(field, QStringLiteral("电梯1"), QStringLiteral("请为此用户添加可用电梯!"));
        // Duplicates are matched by elevator number, so two named slots that both lack a number
        // also clash. If slots 1 and 3 both hold elevator 5, field becomes "电梯3" and the message
        // "<name>重复添加!": the later slot is the one refused.
        std::set<std::optional<int>> numbers;
        for (int s = 0; s < kMaxElevators; ++s) {
            if (!taken.isTaken(s))
                continue;
            OwnerElevator& e = out.elevators[s];
            const QString which = e.name.isEmpty() ? QStringLiteral("电梯%1").arg(s + 1) : e.name;
            if (numbers.count(e.number) > 0)
                return refuse(
                    field, QStringLiteral("电梯%1").arg(s + 1), QStringLiteral("%1重复添加!").arg(which));
            numbers.insert(e.number);
            QString slotField;
            // slotField is "楼层" or "门牌号"; the slot's 1-based index is appended, e.g. "楼层2" for the
            // second slot.
            const QString problem = slotProblem(e, &slotField);
            if (!problem.isEmpty())
                return refuse(
                    field, slotField + QString::number(s + 1), which + QStringLiteral("的") + problem);
            // The room number keeps its digits as typed ("0201"); the card carries its value.
            e.roomNumber = e.roomNumber.trimmed();
        }
        return QString();
    }

    // The statement that writes a row: an UPDATE of a rid bound last, or an INSERT.
    QString rowSql(bool update)
    {
        // An update gives "\"col\" = ?" per written column and then a rid placeholder, an insert
        // gives one "?" per column; execRow must bind values in this same column order.
        QStringList names, marks;
        for (const Db::TextColumn<Owner>& c : Db::written(Db::ownerColumns())) {
            names << Db::quoted(c.name) + (update ? QStringLiteral(" = ?") : QString());
            marks << QStringLiteral("?");
        }
        return update ? QStringLiteral("UPDATE ") + Db::quoted(kTable) + QStringLiteral(" SET ")
                + names.join(QLatin1Char(',')) + QStringLiteral(" WHERE rid = ?")
                      : QStringLiteral("INSERT INTO ") + Db::quoted(kTable) + QStringLiteral(" (")
                + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
                + QLatin1Char(')');
    }

    // Runs the prepared statement of rowSql for the owner.
    bool execRow(QSqlQuery& q, const Owner& o, const QVariant& rid = QVariant())
    {
        // Built once from the same Db::written(Db::ownerColumns()) call as rowSql, so the bound
        // values line up with the placeholders.
        static const std::vector<Db::TextColumn<Owner>> columns = Db::written(Db::ownerColumns());
        for (const QVariant& v : Db::columnValues(columns, o))
            q.addBindValue(v);
        // rid is bound only for the update form, whose last placeholder it fills.
        if (rid.isValid())
            q.addBindValue(rid);
        return q.exec();
    }

    // Writes the row: an UPDATE of rid when it is valid, else an INSERT.
    bool writeRow(QSqlQuery& q, const Owner& o, const QVariant& rid)
    {
        // A valid rid means the row exists and is updated in place; otherwise a new row is
        // inserted. The statement is prepared anew on each call.
        return q.prepare(rowSql(rid.isValid())) && execRow(q, o, rid);
    }

    // SaveOwner stamps the owner before each write, updates included; addOwners gives a whole
    // batch the same moment.
    void stampCreation(Owner& o, const QDateTime& now)
    {
        o.createdDate = now.date();
        o.createdTime = now.time();
    }

    // Every stored number, for the numbers of a whole sheet at once.
    QSet<int> usedNumbers(int* rows, QString* error)
    {
        // A stored value that does not parse as a number is skipped but still counted in *rows; on
        // a read failure *rows is not set.
        QSet<int> used;
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT \"卡号\" FROM ") + Db::quoted(kTable))) {
            setError(error, dbError(QStringLiteral("读取用户信息失败"), q.lastError()));
            return used;
        }
        *rows = 0;
        while (q.next()) {
            bool ok = false;
            const int n = q.value(0).toString().trimmed().toInt(&ok);
            if (ok)
                used.insert(n);
            ++*rows;
        }
        return used;
    }

    // The lowest number from first on that no owner has; 0 when every one up to the last a card
    // carries is taken, or on a database error (*error).
    int lowestFreeFrom(int first, QString* error)
    {
        // Stays 0 when Db::lowestFreeNumber finds no free number or fails.
        int number = 0;
        Db::lowestFreeNumber(kTable, QStringLiteral("卡号"), first, kMaxOwnerNumber, &number,
            QStringLiteral("读取用户信息失败"), error);
        return number;
    }

} // namespace

QStringList listHeaders()
{
    return { QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("电话"),
        QStringLiteral("注销"), QStringLiteral("次数"), QStringLiteral("截止日期"), QStringLiteral("星期"),
        QStringLiteral("起始时间"), QStringLiteral("截止时间") };
}

QString weekdayCell(const Weekdays& weekdays)
{
    // Monday first, each day followed by a space: Monday, Wednesday and Sunday give "一 三 日 ".
    static const char* const days[] = { "一 ", "二 ", "三 ", "四 ", "五 ", "六 ", "日 " };
    QString cell;
    for (int i = 0; i < 7; ++i)
        if (weekdays[size_t(i)])
            cell += QString::fromUtf8(days[i]);
    return cell;
}

ListRow listRow(const Owner& o)
{
    const OwnerLimits& l = o.limits;
    ListRow row;
    // A number of 0 or below shows as an empty cell.
    row[NumberColumn] = o.number > 0 ? QString::number(o.number) : QString();
    row[NameColumn] = o.name;
    row[AddressColumn] = o.address;
    row[PhoneColumn] = o.phone;
    // Under the header 注销, an active owner shows 否 and any other shows 已注销.
    row[ActiveColumn] = l.active ? QStringLiteral("否") : QStringLiteral("已注销");
    row[CountColumn] = l.useCount ? QString::number(*l.useCount) : QString();
    row[DateColumn] = DateText(l.validUntil);
    // Without a time window, the weekday and time cells stay empty.
    if (l.timeWindow.enabled) {
        row[WeekColumn] = weekdayCell(l.weekdays);
        row[StartColumn] = TimeText(l.timeWindow.start);
        row[EndColumn] = TimeText(l.timeWindow.end);
    }
    return row;
}

// The candidate comes from the numbers the list itself holds, as selectRows computes it.
QVector<ListRow> allRows(int* candidate, QString* error)
{
    return selectRows(QString(), {}, candidate, error);
}

QStringList searchFields()
{
    return { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("住址") };
}

// An exact match on the chosen column, with no wildcard.
QVector<ListRow> search(SearchField field, const QString& text, QString* error)
{
    return selectRows(searchCondition(field), { text }, nullptr, error);
}

// Unlike allRows, the candidate here is read from the whole table by numberCandidate.
QVector<qint64> allKeys(int* candidate, QString* error)
{
    return selectKeys(QString(), {}, candidate, error);
}

// A query that returns no row counts as 0 owners.
bool countOwners(int* owners, QString* error)
{
    QSqlQuery q(Db::connection());
    if (!Db::run(q, QStringLiteral("SELECT count(*) FROM ") + Db::quoted(kTable), {},
            QStringLiteral("读取用户信息失败"), error))
        return false;
    *owners = q.next() ? q.value(0).toInt() : 0;
    return true;
}

// Pages through the table: pass the last key of one page as after to get the next; after 0 with
// limit 100 gives the first 100 rids.
bool keysAfter(qint64 after, int limit, QVector<qint64>& keys, QString* error)
{
    // The numbers are the list's own, written in so that both engines compare them as integers.
    return Db::readKeys(QStringLiteral("SELECT rid FROM %1 WHERE rid > %2 ORDER BY rid LIMIT %3")
                            .arg(Db::quoted(kTable))
                            .arg(after)
                            .arg(limit),
        {}, keys, QStringLiteral("读取用户信息失败"), error);
}

QVector<qint64> searchKeys(SearchField field, const QString& text, QString* error)
{
    return selectKeys(searchCondition(field), { text }, nullptr, error);
}

// rid is read as column 0 and the list columns from 1 on; a key with no row is simply absent from
// rows.
bool loadRows(const QVector<qint64>& keys, QHash<qint64, ListRow>& rows, QString* error)
{
    return Db::selectByKeys(
        kTable, QStringLiteral("rid,") + listColumns(), keys,
        [&](const QSqlQuery& q) { rows.insert(q.value(0).toLongLong(), rowFromQuery(q, 1)); },
        QStringLiteral("读取用户信息失败"), error);
}

QVector<int> numbersWithoutCard(QString* error)
{
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    QVector<int> numbers;
    // Lists owners whose 注销 is not '0' (a NULL counts as not '0') and who have no row in 用户发卡, in
    // rid order.
    const QString sql = QStringLiteral("SELECT o.\"卡号\" FROM ") + Db::quoted(kTable)
        + QStringLiteral(" o WHERE COALESCE(o.\"注销\", '') <> '0' AND NOT EXISTS (SELECT 1 FROM "
                         "\"用户发卡\" c WHERE c.\"用户ID\" = o.\"卡号\") ORDER BY o.rid");
    if (!Db::run(q, sql, {}, QStringLiteral("读取用户信息失败"), error))
        return numbers;
    while (q.next()) {
        // A row whose number does not read can get no card: it is left out, as an empty one was.
        int number = 0;
        // Numbers outside the owner range are left out as well.
        if (Db::Text::read(q.value(0).toString(), number) && numberWithin(number))
            numbers << number;
    }
    return numbers;
}

// Returns 0 both when there is no such owner and on a database error; only *error tells the two
// apart.
qint64 keyOf(int number, QString* error)
{
    QSqlQuery q(Db::connection());
    QVariant rid;
    if (!findOwnerRow(q, number, &rid)) {
        setError(error, dbError(QStringLiteral("读取用户信息失败"), q.lastError()));
        return 0;
    }
    return rid.toLongLong();
}

// Returns false with *error left empty when no row has the number; findOwner depends on that to
// report the owner as missing.
bool LoadOwner(int number, Owner& owner, QString* error)
{
    const std::vector<Db::TextColumn<Owner>> columns = Db::read(Db::ownerColumns());
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + Db::columnList(columns) + QStringLiteral(" FROM ")
        + Db::quoted(kTable) + QStringLiteral(" WHERE \"卡号\" = ? ORDER BY rid LIMIT 1"));
    q.addBindValue(Db::Text::of(number));
    if (!q.exec()) {
        setError(error, dbError(QStringLiteral("读取用户信息失败"), q.lastError()));
        return false;
    }
    if (!q.next())
        return false;
    Owner o;
    QString problem;
    if (!Db::readColumns(q, columns, o, &problem)) {
        setError(error, QStringLiteral("读取用户信息失败：") + problem);
        return false;
    }
    // Every slot is looked up, and the first lookup error fails the whole load.
    for (OwnerElevator& e : o.elevators) {
        QString lookupError;
        lookUpElevator(e, &lookupError);
        if (!lookupError.isEmpty()) {
            setError(error, lookupError);
            return false;
        }
    }
    if (!loadCards(number, o, error))
        return false;
    // The caller's owner is assigned only once everything has loaded, so any failure leaves it
    // unchanged.
    owner = o;
    return true;
}

bool findOwner(int number, Owner& owner, QString* error)
{
    if (!numberWithin(number)) {
        setError(error, numberRangeText());
        return false;
    }
    QString problem;
    if (LoadOwner(number, owner, &problem))
        return true;
    // An empty problem means the load found no row, so the message names the missing number.
    setError(error, problem.isEmpty() ? QStringLiteral("没有卡号为%1的用户!").arg(number) : problem);
    return false;
}

// Deletes only the row with the lowest rid for the number and returns 1 or 0. This statement
// touches only the owner table.
int DeleteOwner(int number, QString* error)
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("DELETE FROM ") + Db::quoted(kTable)
        + QStringLiteral(" WHERE rid = (SELECT rid FROM ") + Db::quoted(kTable)
        + QStringLiteral(" WHERE \"卡号\" = ? ORDER BY rid LIMIT 1)"));
    q.addBindValue(Db::Text::of(number));
    if (!q.exec()) {
        setError(error, dbError(QStringLiteral("删除用户信息失败"), q.lastError()));
        return 0;
    }
    return q.numRowsAffected() > 0 ? 1 : 0;
}

int numberCandidate(QString* error)
{
    int largest = 0;
    Db::largestNumber(kTable, QStringLiteral("卡号"), &largest, QStringLiteral("读取用户信息失败"), error);
    // One past the largest stored number; with no number stored this is 1. INT_MAX is returned
    // unchanged so the sum cannot overflow.
    return largest < INT_MAX ? largest + 1 : largest;
}

// candidate 0 starts the search at 1. If candidate 10 and every number from 10 up is taken, the
// search starts again at 1. candidate changes only when a number is found, and 0 means there is
// none.
int NextOwnerNumber(int& candidate, QString* error)
{
    QString failure;
    const int first = qMax(candidate, 1);
    int proposal = lowestFreeFrom(first, &failure);
    // Past the last number a card carries, the lowest number no owner has.
    if (proposal == 0 && first > 1 && failure.isEmpty())
        proposal = lowestFreeFrom(1, &failure);
    if (!failure.isEmpty())
        setError(error, failure);
    if (proposal != 0)
        candidate = proposal;
    return proposal;
}

QString noFreeNumberText()
{
    return QStringLiteral("业主卡号1到%1已全部使用，无法添加新的业主!").arg(kMaxOwnerNumber);
}

// Text that does not parse, or a number below the candidate, leaves the candidate as it was.
void advanceCandidate(int& candidate, const QString& number)
{
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    if (ok && n >= candidate)
        candidate = n + 1;
}

// Floors must be present and not empty; the room number may be empty, but when given it must be
// digits within 0 to 65535.
QString slotProblem(const OwnerElevator& slot, QString* field)
{
    if (!slot.floors || slot.floors->isEmpty())
        return refuse(field, QStringLiteral("楼层"), QStringLiteral("楼层不能为空,请添加!"));
    if (!slot.roomNumber.isEmpty() && !digitsWithin(slot.roomNumber, 0, 65535))
        return refuse(field, QStringLiteral("门牌号"), QStringLiteral("门牌号必须是0到65535之间的整数!"));
    return QString();
}

// A missing name or a slot problem is reported before a full array, so the full-array message
// appears only for an otherwise valid elevator.
bool addElevator(OwnerElevators& owned, const OwnerElevator& elevator, QString* error)
{
    QString problem;
    if (elevator.name.isEmpty())
        problem = QStringLiteral("不能添加没有名称的电梯!");
    else
        problem = slotProblem(elevator);
    const int free = owned.firstFree();
    if (problem.isEmpty() && free < 0)
        problem = QStringLiteral("不能再添加电梯,数量已达到上限值!");
    if (!problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    // The elevator is copied into the first free slot without a duplicate check; normalize refuses
    // duplicates when the owner is saved.
    owned.elevators.at(size_t(free)) = elevator;
    return true;
}

QString validateOwner(const Owner& owner, QString* field)
{
    // The normalized copy is thrown away; only the refusal and *field are returned.
    Owner stored;
    return normalize(owner, stored, field);
}

QString savedText()
{
    return QStringLiteral("用户信息保存成功!");
}

namespace {

    const QString kNumberTaken = QStringLiteral("输入的业主卡号已存在，请重新填写!");

} // namespace

// Runs the same checks as SaveOwner but writes nothing. In any mode other than Add, a missing row
// still gives Saved, and another workstation can take the number before the save itself.
SaveResult checkSave(const Owner& owner, SaveMode mode, QString* error)
{
    Owner o;
    const QString refusal = normalize(owner, o);
    if (!refusal.isEmpty()) {
        setError(error, refusal);
        return SaveResult::Refused;
    }
    QSqlQuery q(Db::connection());
    QVariant rid;
    if (!findOwnerRow(q, o.number, &rid)) {
        setError(error, dbError(QStringLiteral("读取用户信息失败"), q.lastError()));
        return SaveResult::DatabaseError;
    }
    if (rid.isValid() && mode == SaveMode::Add) {
        setError(error, kNumberTaken);
        return SaveResult::NumberTaken;
    }
    return SaveResult::Saved;
}

// Normalizes outside the transaction, then looks up, stamps and writes inside it. An existing row
// is updated whatever the mode, except that Add refuses it; with no row, any mode inserts.
SaveResult SaveOwner(const Owner& owner, SaveMode mode, QString* error, TopUpCounter counter)
{
    Owner o;
    const QString refusal = normalize(owner, o);
    if (!refusal.isEmpty()) {
        setError(error, refusal);
        return SaveResult::Refused;
    }
    const QString what = QStringLiteral("保存用户信息失败");
    SaveResult result = SaveResult::DatabaseError;
    // Set only when an insert failed, so the check after rollback runs only for a new row.
    bool newRowRefused = false;
    const bool saved = Db::inTransaction(what, error, [&] {
        QSqlQuery q(Db::connection());
        QVariant rid;
        if (!findOwnerRow(q, o.number, &rid)) {
            setError(error, dbError(what, q.lastError()));
            return false;
        }
        if (rid.isValid() && mode == SaveMode::Add) {
            setError(error, kNumberTaken);
            result = SaveResult::NumberTaken;
            return false;
        }
        stampCreation(o, Clock::now());
        if (!writeRow(q, o, rid)) {
            setError(error, dbError(what, q.lastError()));
            newRowRefused = !rid.isValid();
            return false;
        }
        // The counter the controllers were just sent lands with the owner or not at all.
        return counter == TopUpCounter::Keep || OwnerTopUp::storeTopUpCounter(o, error);
    });
    if (saved)
        return SaveResult::Saved;
    // Another workstation may have added the number since it was looked up.
    Owner other;
    // The insert failed and a row with the number exists now, so the failure is reported as the
    // number being taken rather than as a database error.
    if (newRowRefused && LoadOwner(o.number, other)) {
        setError(error, kNumberTaken);
        return SaveResult::NumberTaken;
    }
    return result;
}

SaveResult AddWithNextNumber(Owner& owner, QString* error)
{
    // Each clash is lost to a desk whose owner landed: as many tries as desks may add at once.
    constexpr int kAttempts = 20;
    SaveResult result = SaveResult::NumberTaken;
    // Each attempt reads the candidate from the database again, so a number taken by another desk
    // is passed over on the next try. Any result other than NumberTaken ends the loop.
    for (int attempt = 0; attempt < kAttempts && result == SaveResult::NumberTaken; ++attempt) {
        QString lookupError;
        int candidate = numberCandidate(&lookupError);
        const int number = NextOwnerNumber(candidate, &lookupError);
        if (!lookupError.isEmpty()) {
            setError(error, lookupError);
            return SaveResult::DatabaseError;
        }
        if (number == 0) {
            setError(error, noFreeNumberText());
            return SaveResult::Refused;
        }
        Owner numbered = owner;
        numbered.number = number;
        result = SaveOwner(numbered, SaveMode::Add, error);
        // The proposed number is written back only on success; on failure the caller's owner keeps
        // its own number.
        if (result == SaveResult::Saved)
            owner.number = numbered.number;
    }
    return result;
}

// Stored {1, 2, 5} with taken {7} and count 3 gives candidate 8 and returns 8, 9, 10. Once the top
// number is reached, the loop goes on from 1 and picks 3, 4, 6 and so on. The result has fewer
// than count numbers when the range runs out.
QVector<int> proposeNumbers(int count, const QSet<int>& taken, QString* error)
{
    int rows = 0;
    QString readError;
    QSet<int> used = usedNumbers(&rows, &readError);
    if (!readError.isEmpty()) {
        setError(error, readError);
        return {};
    }
    used.unite(taken);
    int candidate = 1;
    // The candidate is one past the largest number in either set, with 1 for both empty.
    for (const int n : std::as_const(used))
        candidate = std::max(candidate, n + 1);
    QVector<int> numbers;
    // From the candidate on, then, past what a card carries, the lowest numbers no owner has.
    for (const int start : { candidate, 1 })
        for (int n = start; n <= kMaxOwnerNumber && numbers.size() < count; ++n)
            if (!used.contains(n)) {
                numbers << n;
                used.insert(n);
            }
    return numbers;
}

// Each owner gets at most one refusal: its first normalize refusal, a number already stored, or a
// number an earlier owner in the list has (that owner's index is carried along). A refused owner
// never enters firstWith, so a later duplicate of it is not reported.
QVector<NewOwnerRefusal> checkNewOwners(const QVector<Owner>& owners, QString* error)
{
    int rows = 0;
    QString readError;
    const QSet<int> stored = usedNumbers(&rows, &readError);
    if (!readError.isEmpty()) {
        setError(error, readError);
        return {};
    }
    QVector<NewOwnerRefusal> refusals;
    QHash<int, int> firstWith;
    for (int i = 0; i < owners.size(); ++i) {
        Owner o;
        QString field;
        const QString refusal = normalize(owners.at(i), o, &field);
        const int number = o.number;
        if (!refusal.isEmpty())
            refusals.append({ i, field, refusal });
        else if (stored.contains(number))
            refusals.append({ i, QStringLiteral("卡号"), kNumberTaken });
        else if (firstWith.contains(number))
            refusals.append({ i, QStringLiteral("卡号"), QStringLiteral("卡号%1重复!").arg(number),
                firstWith.value(number) });
        else
            firstWith.insert(number, i);
    }
    return refusals;
}

// Every owner is normalized before the database is touched, and any refusal stops the batch. Then
// one prepared insert runs for each owner inside a single transaction, so all rows land or none
// do.
SaveResult addOwners(const QVector<Owner>& owners, QString* error)
{
    QVector<Owner> stored(owners.size());
    for (int i = 0; i < owners.size(); ++i) {
        const QString refusal = normalize(owners.at(i), stored[i]);
        if (!refusal.isEmpty()) {
            setError(error, QStringLiteral("卡号%1：").arg(owners.at(i).number) + refusal);
            return SaveResult::Refused;
        }
    }
    const QString what = QStringLiteral("保存用户信息失败");
    const QDateTime now = Clock::now();
    SaveResult result = SaveResult::DatabaseError;
    const bool saved = Db::inTransaction(what, error, [&] {
        QSqlQuery q(Db::connection());
        if (!q.prepare(rowSql(false))) {
            setError(error, dbError(what, q.lastError()));
            return false;
        }
        for (Owner& o : stored) {
            stampCreation(o, now);
            if (execRow(q, o))
                continue;
            const QString cause = dbError(what, q.lastError());
            // Another workstation, or an owner before in the list, may have the number.
            const bool taken = keyOf(o.number) != 0;
            setError(error, taken ? QStringLiteral("卡号%1：").arg(o.number) + kNumberTaken : cause);
            result = taken ? SaveResult::NumberTaken : SaveResult::DatabaseError;
            return false;
        }
        return true;
    });
    return saved ? SaveResult::Saved : result;
}

FloorTable floorTableOf(const OwnerElevator& slot)
{
    // A missing basement count or top floor is taken as 0.
    return FloorTableFor(slot.basements.value_or(0), slot.topFloor.value_or(0), slot.floorOrder);
}

// Blank text clears the floors and returns true; slotProblem refuses the empty slot later, when
// the owner is saved.
bool floorsFromText(const QString& text, std::optional<FloorSet>* floors, QString* error)
{
    if (text.trimmed().isEmpty()) {
        floors->reset();
        return true;
    }
    *floors = FloorSet::fromText(text);
    if (floors->has_value())
        return true;
    setError(error, QStringLiteral("楼层必须是64位0/1字符!"));
    return false;
}

// The results are indices into the table's lists, one for each position of FloorPos that floors
// has set.
QList<int> checkedEntries(const FloorTable& table, const FloorSet& floors)
{
    QList<int> entries;
    for (int i = 0; i < table.FloorPos.size(); ++i)
        if (floors.has(table.FloorPos.at(i)))
            entries << i;
    return entries;
}

// Without a floor order, positions up to the top floor are named by their number and the ones
// above it count down: top 20 and position 22 give "-2层". With a floor order, position p takes
// item p-1 of the comma list, and an empty or "0" name is skipped.
QStringList floorDisplay(const OwnerElevator& slot)
{
    const QStringList order
        = slot.floorOrder.isEmpty() ? QStringList() : slot.floorOrder.split(QLatin1Char(','));
    const int top = slot.topFloor.value_or(0);
    QStringList shown;
    for (int p = 1; p <= FloorTable::Positions; ++p) {
        if (!slot.floors || !slot.floors->has(p))
            continue;
        QString name;
        if (slot.floorOrder.isEmpty())
            name = p <= top ? QString::number(p) : QStringLiteral("-%1").arg(p - top);
        else
            name = order.value(p - 1);
        if (!name.isEmpty() && name != QLatin1String("0"))
            shown << name + QStringLiteral("层");
    }
    return shown;
}

// Each name is trimmed and a trailing 层 removed, so "3层" becomes "3", then looked up in the
// table's FloorList; the first unknown name fails the whole call and leaves *floors unset.
bool floorsFromNames(const OwnerElevator& slot, const QStringList& names, FloorSet* floors, QString* error)
{
    const FloorTable table = floorTableOf(slot);
    QList<int> entries;
    for (QString name : names) {
        name = name.trimmed();
        if (name.endsWith(QStringLiteral("层")))
            name.chop(1);
        const int entry = int(table.FloorList.indexOf(name));
        if (entry < 0) {
            setError(error, QStringLiteral("电梯%1没有楼层“%2”").arg(slot.name, name));
            return false;
        }
        entries << entry;
    }
    *floors = OwnerFloors(table, entries);
    return true;
}

// Copies the elevator's identity and floor layout only; floors and room number stay empty, so
// slotProblem refuses the slot until floors are chosen.
OwnerElevator slotFor(const Elevator& elevator)
{
    OwnerElevator slot;
    slot.number = elevator.number;
    slot.name = elevator.name;
    slot.basements = elevator.basements;
    slot.topFloor = elevator.topFloor;
    slot.floorOrder = elevator.floorOrder;
    return slot;
}

} // namespace OwnerRegister
