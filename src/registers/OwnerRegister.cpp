#include "registers/OwnerRegister.h"

#include "cards/Clock.h"
#include "cards/DateTimeText.h"
#include "db/Database.h"
#include "registers/ElevatorRegister.h"
#include "registers/OwnerTopUp.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

bool OwnerElevators::isTaken(int slot) const
{
    return !elevators.at(slot).name.isEmpty() || !elevators.at(slot).number.isEmpty();
}

int OwnerElevators::takenCount() const
{
    int n = 0;
    for (int s = 0; s < int(elevators.size()); ++s)
        n += isTaken(s) ? 1 : 0;
    return n;
}

int OwnerElevators::firstFree() const
{
    for (int s = 0; s < int(elevators.size()); ++s)
        if (!isTaken(s))
            return s;
    return -1;
}

void OwnerElevators::clear(int slot)
{
    OwnerElevator& e = elevators.at(slot);
    e.name.clear();
    e.number.clear();
    e.floors.clear();
    e.roomNumber.clear();
}

namespace OwnerRegister {

namespace {

    const QString kTable = QStringLiteral("UserIcinfo");
    const QString kOne = QStringLiteral("1");

    // The columns the list shows, in this order.
    const QStringList kListColumns = { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("住址"),
        QStringLiteral("电话"), QStringLiteral("注销"), QStringLiteral("有效次数"),
        QStringLiteral("有效日期"), QStringLiteral("星期限制"), QStringLiteral("时段标志"),
        QStringLiteral("起始时间"), QStringLiteral("截止时间") };

    QString dbError(const QString& what, const QSqlError& e)
    {
        return what + QStringLiteral("：") + Db::errorText(e);
    }

    void setError(QString* error, const QString& text)
    {
        if (error)
            *error = text;
    }

    QString listColumns()
    {
        QStringList cols;
        for (const QString& c : kListColumns)
            cols << Db::quoted(c);
        return cols.join(QLatin1Char(','));
    }

    QString selectList(const QString& where)
    {
        return QStringLiteral("SELECT ") + listColumns() + QStringLiteral(" FROM ") + Db::quoted(kTable)
            + where + QStringLiteral(" ORDER BY rid");
    }

    // The list row of a query whose columns from the first on are kListColumns.
    ListRow rowFromQuery(const QSqlQuery& q, int first = 0)
    {
        Owner o;
        o.number = q.value(first).toString();
        o.name = q.value(first + 1).toString();
        o.address = q.value(first + 2).toString();
        o.phone = q.value(first + 3).toString();
        o.limits.active = q.value(first + 4).toString();
        o.limits.useCount = q.value(first + 5).toString();
        o.limits.validUntil = q.value(first + 6).toString();
        o.limits.weekdays = q.value(first + 7).toString();
        o.limits.timeWindow.enabled = q.value(first + 8).toString();
        o.limits.timeWindow.start = q.value(first + 9).toString();
        o.limits.timeWindow.end = q.value(first + 10).toString();
        return listRow(o);
    }

    // The keys of the owners matching where, in table order; *candidate as allRows gives it.
    QVector<qint64> selectKeys(
        const QString& where, const QVariantList& values, int* candidate, QString* error)
    {
        // Without an order SQLite reads the keys from the narrow index of the numbers rather
        // than from the whole table; the keys are put in table order here.
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true);
        QVector<qint64> keys;
        if (!Db::run(q, QStringLiteral("SELECT rid, \"卡号\" FROM ") + Db::quoted(kTable) + where, values,
                QStringLiteral("读取用户信息失败"), error))
            return keys;
        int next = 1;
        while (q.next()) {
            keys.append(q.value(0).toLongLong());
            advanceCandidate(next, q.value(1).toString());
        }
        std::sort(keys.begin(), keys.end());
        if (candidate)
            *candidate = next;
        return keys;
    }

    // The key of the owner's row, invalid when there is none; false on a database error.
    bool findOwnerRow(QSqlQuery& q, const QString& number, QVariant* rid)
    {
        q.prepare(QStringLiteral("SELECT rid FROM ") + Db::quoted(kTable)
            + QStringLiteral(" WHERE \"卡号\" = ? ORDER BY rid LIMIT 1"));
        q.addBindValue(number);
        if (!q.exec())
            return false;
        *rid = q.next() ? q.value(0) : QVariant();
        return true;
    }

    QString searchCondition(SearchField field)
    {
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
        int next = 1;
        while (q.next()) {
            rows.append(rowFromQuery(q));
            advanceCandidate(next, rows.last()[NumberColumn]);
        }
        if (candidate)
            *candidate = next;
        return rows;
    }

    QString text(const QSqlRecord& r, const QString& column)
    {
        const int i = r.indexOf(column);
        return i < 0 ? QString() : r.value(i).toString();
    }

    QString numbered(const char* stem, int slot)
    {
        return QString::fromUtf8(stem) + QString::number(slot + 1);
    }

    void lookUpElevator(OwnerElevator& slot, QString* error)
    {
        Elevator e;
        if (!slot.number.isEmpty() && ElevatorRegister::LoadElevator(slot.number, e, error)) {
            slot.name = e.name;
            slot.basements = e.basements;
            slot.topFloor = e.topFloor;
            slot.floorOrder = e.floorOrder;
            return;
        }
        slot.name.clear();
        slot.basements = QStringLiteral("0");
        slot.topFloor = QStringLiteral("64");
        slot.floorOrder.clear();
    }

    bool loadCards(const QString& number, Owner& owner, QString* error)
    {
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true);
        q.prepare(
            QStringLiteral("SELECT \"卡ID\", \"备注\" FROM \"用户发卡\" WHERE \"用户ID\" = ? ORDER BY rid"));
        q.addBindValue(number);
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
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
        if (!digits.match(text.trimmed()).hasMatch())
            return false;
        const qint64 v = text.trimmed().toLongLong();
        if (value)
            *value = v;
        return v >= low && v <= high;
    }

    bool isFloorString(const QString& floors)
    {
        static const QRegularExpression bits(QStringLiteral("^[01]{64}$"));
        return bits.match(floors).hasMatch();
    }

    // A flag the table keeps as "0" or "1"; empty when it was not given.
    bool isFlag(const QString& text)
    {
        return text.isEmpty() || text == QLatin1String("0") || text == kOne;
    }

    // Tab, newline, NUL and the like: they would break the lists, the exports and the lines of
    // the command line.
    bool hasControlCharacter(const QString& text)
    {
        return std::any_of(
            text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    }

    // The first refusal of the owner's own texts and flags, empty when there is none.
    QString textProblem(const Owner& owner)
    {
        const struct {
            const QString& text;
            const char* field;
        } texts[] = { { owner.name, "姓名" }, { owner.address, "住址" }, { owner.phone, "电话" } };
        for (const auto& t : texts)
            if (hasControlCharacter(t.text))
                return QStringLiteral("%1不能包含制表符、换行等控制字符!").arg(QString::fromUtf8(t.field));
        if (!isFlag(owner.limits.timeWindow.enabled))
            return QStringLiteral("时段标志必须是0或1!");
        if (!isFlag(owner.limits.active))
            return QStringLiteral("注销必须是0或1!");
        if (!owner.topUpCounter.isEmpty() && !digitsWithin(owner.topUpCounter, 0, 255))
            return QStringLiteral("充值次数必须是0到255之间的整数!");
        return QString();
    }

    // The owner as it is stored: validated, numbers without leading zeros, dates "yyyy-MM-dd",
    // times "HH:mm:ss". Returns the refusal message, empty when the owner can be saved.
    QString normalize(const Owner& in, Owner& out)
    {
        out = in;
        qint64 v = 0;
        if (!digitsWithin(in.number, 1, kMaxOwnerNumber, &v))
            return QStringLiteral("卡号必须是1到65535之间的整数!");
        out.number = QString::number(v);
        const QString problem = textProblem(in);
        if (!problem.isEmpty())
            return problem;
        OwnerLimits& l = out.limits;
        if (!l.useCount.isEmpty()) {
            if (!digitsWithin(l.useCount, 0, 9999, &v))
                return QStringLiteral("有效次数必须是0到9999之间的整数!");
            l.useCount = QString::number(v);
        }
        if (!l.validUntil.isEmpty()) {
            const QDate date = ParseDateText(l.validUntil);
            if (!date.isValid())
                return QStringLiteral("截止日期“%1”不是有效的日期!").arg(l.validUntil);
            l.validUntil = date.toString(QStringLiteral("yyyy-MM-dd"));
        }
        if (l.timeWindow.enabled == kOne) {
            static const QRegularExpression week(QStringLiteral("^[01]{7}$"));
            if (!week.match(l.weekdays).hasMatch())
                return QStringLiteral("星期限制必须是7位0/1字符!");
            const struct {
                QString* text;
                const char* field;
            } times[] = { { &l.timeWindow.start, "起始时间" }, { &l.timeWindow.end, "截止时间" } };
            for (const auto& t : times) {
                const QTime time = ParseTimeText(*t.text);
                if (!time.isValid() || t.text->count(QLatin1Char(':')) != 2)
                    return QStringLiteral("%1“%2”不是有效的时间(时:分:秒)!")
                        .arg(QString::fromUtf8(t.field), *t.text);
                *t.text = time.toString(QStringLiteral("HH:mm:ss"));
            }
        }
        if (!out.password.isEmpty()) {
            if (!digitsWithin(out.password, 0, 0xFFFFFFFFLL, &v))
                return QStringLiteral("乘梯密码必须是0到4294967295之间的数字!");
            out.password = QString::number(v);
        }
        OwnerElevators taken { out.elevators };
        if (taken.takenCount() == 0)
            return QStringLiteral("请为此用户添加可用电梯!");
        QSet<QString> numbers;
        for (int s = 0; s < kMaxElevators; ++s) {
            if (!taken.isTaken(s))
                continue;
            OwnerElevator& e = out.elevators[s];
            const QString which = e.name.isEmpty() ? QStringLiteral("电梯%1").arg(s + 1) : e.name;
            if (numbers.contains(e.number.trimmed()))
                return QStringLiteral("%1重复添加!").arg(which);
            numbers.insert(e.number.trimmed());
            const QString problem = slotProblem(e);
            if (!problem.isEmpty())
                return which + QStringLiteral("的") + problem;
            // The room number keeps its digits as typed ("0201"); the card carries its value.
            e.roomNumber = e.roomNumber.trimmed();
        }
        return QString();
    }

    // Column and value of every column the save writes.
    QList<QPair<QString, QString>> storedColumns(const Owner& o, const QDateTime& now)
    {
        const OwnerLimits& l = o.limits;
        const bool window = l.timeWindow.enabled == kOne;
        QList<QPair<QString, QString>> c = {
            { QStringLiteral("卡号"), o.number },
            { QStringLiteral("姓名"), o.name },
            { QStringLiteral("住址"), o.address },
            { QStringLiteral("电话"), o.phone },
            { QStringLiteral("有效次数"), l.useCount },
            { QStringLiteral("有效日期"), l.validUntil },
            { QStringLiteral("限制类型"),
                QLatin1String(l.useCount.isEmpty() ? "0" : "1")
                    + QLatin1String(l.validUntil.isEmpty() ? "0" : "1") },
            { QStringLiteral("收费标准"), QString() },
            { QStringLiteral("收费标志"), QStringLiteral("0") },
            { QStringLiteral("星期限制"), window ? l.weekdays : QStringLiteral("0000000") },
            { QStringLiteral("起始时间"), window ? l.timeWindow.start : QStringLiteral("01:00:00") },
            { QStringLiteral("截止时间"), window ? l.timeWindow.end : QStringLiteral("23:59:59") },
            { QStringLiteral("时段标志"), window ? kOne : QStringLiteral("0") },
            { QStringLiteral("创建日期"), now.date().toString(QStringLiteral("yyyy-MM-dd")) },
            { QStringLiteral("创建时间"), now.time().toString(QStringLiteral("HH:mm:ss")) },
            { QStringLiteral("备注信息"), o.remarks },
            { QStringLiteral("PassNew"), o.password },
        };
        for (int s = 0; s < 8; ++s) {
            const OwnerElevator& e = o.elevators[s];
            c << qMakePair(numbered("kzqname", s), e.name) << qMakePair(numbered("kzqno", s), e.number)
              << qMakePair(numbered("lc", s), e.floors) << qMakePair(numbered("auto", s), e.autoValue)
              << qMakePair(numbered("地下楼层", s), e.basements)
              << qMakePair(numbered("顶层楼层", s), e.topFloor)
              << qMakePair(numbered("楼层顺序", s), e.floorOrder)
              << qMakePair(numbered("门牌号", s), e.roomNumber);
        }
        return c;
    }

    // Writes the row: an UPDATE of rid when it is valid, else an INSERT.
    bool writeRow(QSqlQuery& q, const QList<QPair<QString, QString>>& columns, const QVariant& rid)
    {
        QStringList names, marks;
        for (const auto& c : columns) {
            names << Db::quoted(c.first) + (rid.isValid() ? QStringLiteral(" = ?") : QString());
            marks << QStringLiteral("?");
        }
        const QString sql = rid.isValid() ? QStringLiteral("UPDATE ") + Db::quoted(kTable)
                + QStringLiteral(" SET ") + names.join(QLatin1Char(',')) + QStringLiteral(" WHERE rid = ?")
                                          : QStringLiteral("INSERT INTO ") + Db::quoted(kTable)
                + QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        if (!q.prepare(sql))
            return false;
        for (const auto& c : columns)
            q.addBindValue(c.second.isNull() ? QStringLiteral("") : c.second);
        if (rid.isValid())
            q.addBindValue(rid);
        return q.exec();
    }

    QSet<int> usedNumbers(int* rows, QString* error)
    {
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

} // namespace

QStringList listHeaders()
{
    return { QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("电话"),
        QStringLiteral("注销"), QStringLiteral("次数"), QStringLiteral("截止日期"), QStringLiteral("星期"),
        QStringLiteral("起始时间"), QStringLiteral("截止时间") };
}

QString weekdayCell(const QString& weekdays)
{
    static const char* const days[] = { "日 ", "六 ", "五 ", "四 ", "三 ", "二 ", "一 " };
    QString cell;
    for (int i = qMin(int(weekdays.size()), 7) - 1; i >= 0; --i)
        if (weekdays.at(i) == QLatin1Char('1'))
            cell += QString::fromUtf8(days[i]);
    return cell;
}

ListRow listRow(const Owner& o)
{
    const OwnerLimits& l = o.limits;
    ListRow row;
    row[NumberColumn] = o.number;
    row[NameColumn] = o.name;
    row[AddressColumn] = o.address;
    row[PhoneColumn] = o.phone;
    if (l.active == kOne)
        row[ActiveColumn] = QStringLiteral("否");
    else if (l.active == QLatin1String("0"))
        row[ActiveColumn] = QStringLiteral("已注销");
    row[CountColumn] = l.useCount;
    row[DateColumn] = l.validUntil;
    if (l.timeWindow.enabled == kOne) {
        row[WeekColumn] = weekdayCell(l.weekdays);
        row[StartColumn] = l.timeWindow.start;
        row[EndColumn] = l.timeWindow.end;
    }
    return row;
}

QVector<ListRow> allRows(int* candidate, QString* error)
{
    return selectRows(QString(), {}, candidate, error);
}

QStringList searchFields()
{
    return { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("住址") };
}

QVector<ListRow> search(SearchField field, const QString& text, QString* error)
{
    return selectRows(searchCondition(field), { text }, nullptr, error);
}

QVector<qint64> allKeys(int* candidate, QString* error)
{
    return selectKeys(QString(), {}, candidate, error);
}

QVector<qint64> searchKeys(SearchField field, const QString& text, QString* error)
{
    return selectKeys(searchCondition(field), { text }, nullptr, error);
}

bool loadRows(const QVector<qint64>& keys, QHash<qint64, ListRow>& rows, QString* error)
{
    return Db::selectByKeys(
        kTable, QStringLiteral("rid,") + listColumns(), keys,
        [&](const QSqlQuery& q) { rows.insert(q.value(0).toLongLong(), rowFromQuery(q, 1)); },
        QStringLiteral("读取用户信息失败"), error);
}

qint64 keyOf(const QString& number, QString* error)
{
    QSqlQuery q(Db::connection());
    QVariant rid;
    if (!findOwnerRow(q, number.trimmed(), &rid)) {
        setError(error, dbError(QStringLiteral("读取用户信息失败"), q.lastError()));
        return 0;
    }
    return rid.toLongLong();
}

bool LoadOwner(const QString& number, Owner& owner, QString* error)
{
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT * FROM ") + Db::quoted(kTable)
        + QStringLiteral(" WHERE \"卡号\" = ? ORDER BY rid LIMIT 1"));
    q.addBindValue(number.trimmed());
    if (!q.exec()) {
        setError(error, dbError(QStringLiteral("读取用户信息失败"), q.lastError()));
        return false;
    }
    if (!q.next())
        return false;
    const QSqlRecord r = q.record();
    Owner o;
    o.number = text(r, QStringLiteral("卡号"));
    o.name = text(r, QStringLiteral("姓名"));
    o.address = text(r, QStringLiteral("住址"));
    o.phone = text(r, QStringLiteral("电话"));
    o.password = text(r, QStringLiteral("PassNew"));
    o.limits.validUntil = text(r, QStringLiteral("有效日期"));
    o.limits.useCount = text(r, QStringLiteral("有效次数"));
    o.limits.weekdays = text(r, QStringLiteral("星期限制"));
    o.limits.timeWindow.enabled = text(r, QStringLiteral("时段标志"));
    o.limits.timeWindow.start = text(r, QStringLiteral("起始时间"));
    o.limits.timeWindow.end = text(r, QStringLiteral("截止时间"));
    o.limits.active = text(r, QStringLiteral("注销"));
    o.remarks = text(r, QStringLiteral("备注信息"));
    o.topUpCounter = text(r, QStringLiteral("PayDayTimes"));
    o.createdDate = text(r, QStringLiteral("创建日期"));
    o.createdTime = text(r, QStringLiteral("创建时间"));
    for (int s = 0; s < 8; ++s) {
        OwnerElevator& e = o.elevators[s];
        e.number = text(r, numbered("kzqno", s));
        e.autoValue = text(r, numbered("auto", s));
        e.floors = text(r, numbered("lc", s));
        e.roomNumber = text(r, numbered("门牌号", s));
        QString lookupError;
        lookUpElevator(e, &lookupError);
        if (!lookupError.isEmpty()) {
            setError(error, lookupError);
            return false;
        }
    }
    if (!loadCards(number.trimmed(), o, error))
        return false;
    owner = o;
    return true;
}

int DeleteOwner(const QString& number, QString* error)
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("DELETE FROM ") + Db::quoted(kTable)
        + QStringLiteral(" WHERE rid = (SELECT rid FROM ") + Db::quoted(kTable)
        + QStringLiteral(" WHERE \"卡号\" = ? ORDER BY rid LIMIT 1)"));
    q.addBindValue(number.trimmed());
    if (!q.exec()) {
        setError(error, dbError(QStringLiteral("删除用户信息失败"), q.lastError()));
        return 0;
    }
    return q.numRowsAffected() > 0 ? 1 : 0;
}

int numberCandidate(QString* error)
{
    int rows = 0;
    const QSet<int> used = usedNumbers(&rows, error);
    int candidate = 1;
    for (const int n : used)
        advanceCandidate(candidate, QString::number(n));
    return candidate;
}

int NextOwnerNumber(int& candidate, QString* error)
{
    int rows = 0;
    const QSet<int> used = usedNumbers(&rows, error);
    int proposal = 1;
    if (rows == 0) {
        proposal = 1;
    } else if (rows < kUntestedProposalRows) {
        proposal = qMax(candidate, 1);
        for (int tests = 0; used.contains(proposal) && tests <= rows; ++tests)
            ++proposal;
    } else {
        proposal = candidate; // untested
    }
    // Past the last number a card carries, the lowest number no owner has.
    if (proposal > kMaxOwnerNumber || proposal < 1) {
        proposal = 1;
        while (used.contains(proposal) && proposal <= kMaxOwnerNumber)
            ++proposal;
    }
    candidate = proposal;
    return proposal;
}

void advanceCandidate(int& candidate, const QString& number)
{
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    if (ok && n >= candidate)
        candidate = n + 1;
}

QString slotProblem(const OwnerElevator& slot)
{
    if (!slot.floors.isEmpty() && !isFloorString(slot.floors))
        return QStringLiteral("楼层必须是64位0/1字符!");
    if (!slot.floors.contains(QLatin1Char('1')))
        return QStringLiteral("楼层不能为空,请添加!");
    if (!slot.roomNumber.isEmpty() && !digitsWithin(slot.roomNumber, 0, 65535))
        return QStringLiteral("门牌号必须是0到65535之间的整数!");
    return QString();
}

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
    owned.elevators.at(size_t(free)) = elevator;
    return true;
}

QString validateOwner(const Owner& owner)
{
    Owner stored;
    return normalize(owner, stored);
}

QString savedText()
{
    return QStringLiteral("用户信息保存成功!");
}

namespace {

    const QString kNumberTaken = QStringLiteral("输入的业主卡号已存在，请重新填写!");

} // namespace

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
        if (!writeRow(q, storedColumns(o, Clock::now()), rid)) {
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
    if (newRowRefused && LoadOwner(o.number, other)) {
        setError(error, kNumberTaken);
        return SaveResult::NumberTaken;
    }
    return result;
}

QString weekdaysFromChecks(const std::array<bool, 7>& mondayFirst)
{
    QString text;
    for (const bool day : mondayFirst)
        text.prepend(QLatin1Char(day ? '1' : '0'));
    return text;
}

std::array<bool, 7> checksFromWeekdays(const QString& weekdays)
{
    std::array<bool, 7> checks {};
    for (int i = 0; i < 7; ++i)
        checks[i] = weekdays.size() == 7 && weekdays.at(6 - i) == QLatin1Char('1');
    return checks;
}

FloorTable floorTableOf(const OwnerElevator& slot)
{
    return FloorTableFor(slot.basements.trimmed().toInt(), slot.topFloor.trimmed().toInt(), slot.floorOrder);
}

QList<int> checkedEntries(const FloorTable& table, const QString& floors)
{
    QList<int> entries;
    for (int i = 0; i < table.FloorPos.size(); ++i)
        if (OwnerFloorStringHas(floors, table.FloorPos.at(i)))
            entries << i;
    return entries;
}

QStringList floorDisplay(const OwnerElevator& slot)
{
    const QStringList order
        = slot.floorOrder.isEmpty() ? QStringList() : slot.floorOrder.split(QLatin1Char(','));
    const int top = slot.topFloor.trimmed().toInt();
    QStringList shown;
    for (int p = 1; p <= FloorTable::Positions; ++p) {
        if (!OwnerFloorStringHas(slot.floors, p))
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

bool floorStringFromNames(
    const OwnerElevator& slot, const QStringList& names, QString* floors, QString* error)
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
    *floors = OwnerFloorString(table, entries);
    return true;
}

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
