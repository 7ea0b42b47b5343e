/*
 * Turns owner sheet rows into Owner values and Owner values back into rows. Imports first map each
 * sheet header through headOf and the variants table to a head such as 卡号 or 楼层2. ownerFrom then
 * reads the row's cells under those heads and looks each slot's elevator up in an Elevators loaded
 * once. Exports write heads(n) over cells(owner, n) with the same n, so the cells line up.
 * ownerFrom only checks that each cell reads as a value of its column; ranges and required floors
 * are left to OwnerRegister.
 */
#include "registers/OwnerSheet.h"

#include "db/TextColumns.h"
#include "registers/ElevatorRegister.h"
#include "registers/NumberText.h"
#include "registers/OwnerRegister.h"

#include <QRegularExpression>

namespace OwnerSheet {

namespace {

    // The owner columns in sheet order; cells() lists its values in this same order, so the two
    // change together.
    const char* const kOwnerHeads[] = { "卡号", "姓名", "住址", "电话", "有效日期", "有效次数", "星期",
        "起始时间", "截止时间", "乘梯密码", "备注" };
    const char* const kSlotHeads[] = { "电梯", "楼层", "门牌号" };

    QString headText(const char* text)
    {
        return QString::fromUtf8(text);
    }

    QString slotHead(const char* stem, int slot)
    {
        return headText(stem) + QString::number(slot + 1);
    }

    // The variants a sheet may head a column with, each with its head (slot columns by stem).
    const QHash<QString, QString>& variants()
    {
        // Built once on first call: each head maps to itself and each variant to its head, slot
        // stems without a slot number, which headOf appends.
        static const QHash<QString, QString> table = [] {
            const QList<QPair<const char*, QStringList>> groups = {
                { "卡号", { "编号", "用户编号", "业主编号", "用户卡号", "业主卡号", "卡编号" } },
                { "姓名", { "业主姓名", "业主", "户主", "户主姓名", "持卡人", "持卡人姓名", "名字" } },
                { "住址", { "地址", "房号", "房间号", "楼栋房号", "家庭住址", "房屋地址", "详细地址" } },
                { "电话", { "手机", "手机号", "手机号码", "电话号码", "联系电话", "联系方式", "移动电话" } },
                { "有效日期", { "有效期", "有效期至", "截止日期", "到期日期", "有效期限" } },
                { "有效次数", { "次数", "可用次数", "剩余次数" } },
                { "星期", { "星期限制", "允许星期" } },
                { "起始时间", { "开始时间" } },
                { "截止时间", { "结束时间" } },
                { "乘梯密码", { "密码" } },
                { "备注", { "备注信息", "说明" } },
                { "电梯", { "电梯编号", "电梯名称", "电梯号", "梯号" } },
                { "楼层", { "可用楼层", "楼层权限" } },
            };
            QHash<QString, QString> t;
            for (const auto& [target, names] : groups) {
                t.insert(headText(target), headText(target));
                for (const QString& n : names)
                    t.insert(n, headText(target));
            }
            t.insert(headText("门牌号"), headText("门牌号"));
            return t;
        }();
        return table;
    }

    bool isSlotStem(const QString& h)
    {
        return std::any_of(
            std::begin(kSlotHeads), std::end(kSlotHeads), [&](const char* s) { return h == headText(s); });
    }

    // The days of a 星期 cell ("一 二 三", "周一、周日", "星期六"); false for another character.
    bool weekdaysFrom(const QString& text, Weekdays* days)
    {
        static const QString names = QStringLiteral("一二三四五六日");
        *days = {};
        for (const QChar c : text) {
            // Index 0 is Monday and 6 Sunday, 天 counting as 日; 周, 星, 期 and separators are passed
            // over, so "星期天" and "周日" both set only index 6, and an empty cell sets no day.
            const int day = c == u'天' ? 6 : int(names.indexOf(c));
            if (day >= 0)
                (*days)[size_t(day)] = true;
            else if (!c.isSpace() && !QStringLiteral("周星期,，、").contains(c))
                return false;
        }
        return true;
    }

    // Fills the slot from its three cells; false with the head and the message of the refusal.
    bool slotFrom(const QHash<QString, QString>& cells, int s, const Elevators& elevators,
        OwnerElevator* slot, QString* head, QString* error)
    {
        const QString elevator = cells.value(slotHead("电梯", s)).trimmed();
        const QString floors = cells.value(slotHead("楼层", s)).trimmed();
        const QString room = cells.value(slotHead("门牌号", s)).trimmed();
        // A slot whose three cells are all empty keeps its default value and is no error.
        if (elevator.isEmpty() && floors.isEmpty() && room.isEmpty())
            return true;
        *head = slotHead("电梯", s);
        if (elevator.isEmpty()) {
            *error = QStringLiteral("填写了楼层或门牌号，却没有填写电梯!");
            return false;
        }
        const Elevator* e = elevators.find(elevator);
        if (!e) {
            *error = QStringLiteral("没有编号或名称为“%1”的电梯!").arg(elevator);
            return false;
        }
        *slot = OwnerRegister::slotFor(*e);
        slot->roomNumber = room;
        static const QRegularExpression separators(QStringLiteral("[\\s,，、;；]+"));
        *head = slotHead("楼层", s);
        FloorSet set;
        // Floor names may be split by blanks, commas, 、 or semicolons, half or full width:
        // "1，2、-1" gives 1, 2 and -1.
        if (!OwnerRegister::floorsFromNames(*slot, floors.split(separators, Qt::SkipEmptyParts), &set, error))
            return false;
        slot->floors = set;
        return true;
    }

} // namespace

QStringList heads(int slotCount)
{
    QStringList out;
    for (const char* h : kOwnerHeads)
        out << headText(h);
    for (int s = 0; s < slotCount; ++s)
        for (const char* stem : kSlotHeads)
            out << slotHead(stem, s);
    return out;
}

QString headOf(const QString& header)
{
    // Blanks, both asterisks and the shortest bracketed note are removed: " 有效日期(年-月-日)" becomes
    // "有效日期".
    static const QRegularExpression noise(QStringLiteral("[\\s*＊]|[(（\\[【].*?[)）\\]】]"));
    QString h = QString(header).remove(noise);
    int slot = 0;
    // Only one trailing digit is read as the slot, so "电梯10" ends in 0 and is refused, as is
    // "电梯9".
    if (!h.isEmpty() && h.back().isDigit()) {
        slot = h.back().digitValue();
        h.chop(1);
        if (slot < 1 || slot > 8)
            return QString();
    }
    const QString found = variants().value(h);
    // A slot number on a non-slot head ("电话2") names no column; a slot stem without one is slot 1,
    // so "梯号" gives "电梯1".
    if (found.isEmpty() || (slot > 0 && !isSlotStem(found)))
        return QString();
    return isSlotStem(found) ? found + QString::number(std::max(slot, 1)) : found;
}

int slotsUsed(const Owner& owner)
{
    // Scans down from the last slot and counts only a slot with an elevator number: with slots 1
    // and 3 numbered the result is 3.
    for (int s = int(owner.elevators.size()); s > 0; --s)
        if (owner.elevators.at(size_t(s - 1)).number)
            return s;
    return 0;
}

QStringList cells(const Owner& o, int slotCount)
{
    const OwnerLimits& l = o.limits;
    // Without an enabled window the weekday and time cells stay empty whatever the limits hold;
    // trimmed drops the trailing blank of "一 日 ".
    const bool window = l.timeWindow.enabled;
    QStringList out { QString::number(o.number), o.name, o.address, o.phone, Db::Text::of(l.validUntil),
        Db::Text::of(l.useCount), window ? OwnerRegister::weekdayCell(l.weekdays).trimmed() : QString(),
        window ? Db::Text::of(l.timeWindow.start) : QString(),
        window ? Db::Text::of(l.timeWindow.end) : QString(),
        o.password ? QString::number(*o.password) : QString(), o.remarks };
    // slotCount must not exceed the owner's slots; floors are written only for a slot with an
    // elevator number, its room number always.
    for (int s = 0; s < slotCount; ++s) {
        const OwnerElevator& e = o.elevators.at(size_t(s));
        QStringList floors = OwnerRegister::floorDisplay(e);
        for (QString& f : floors)
            f.chop(1); // "层"
        out << Db::Text::of(e.number) << (e.number ? floors.join(QLatin1Char(' ')) : QString())
            << e.roomNumber;
    }
    return out;
}

Elevators Elevators::load(QString* error)
{
    Elevators out;
    // A later row with the same number or name replaces the earlier one in its hash, so the last
    // such elevator is found.
    for (const ElevatorRegister::Row& row : ElevatorRegister::allRows(error)) {
        const int index = int(out.m_elevators.size());
        out.m_elevators << row.elevator;
        if (row.elevator.number)
            out.m_byNumber.insert(*row.elevator.number, index);
        out.m_byName.insert(row.elevator.name, index);
    }
    return out;
}

const Elevator* Elevators::find(const QString& cell) const
{
    bool number = false;
    // The number is tried first, the name when the cell is no number or no elevator has it: an
    // elevator named "12" is found by name only if none is numbered 12.
    const int n = cell.trimmed().toInt(&number);
    int index = number ? m_byNumber.value(n, -1) : -1;
    if (index < 0)
        index = m_byName.value(cell.trimmed(), -1);
    return index < 0 ? nullptr : &m_elevators.at(index);
}

bool ownerFrom(const QHash<QString, QString>& cells, const Elevators& elevators, Owner* owner, QString* head,
    QString* error)
{
    const auto cell = [&](const char* h) { return cells.value(headText(h)).trimmed(); };
    const auto fail = [&](const char* h, const QString& message) {
        *head = headText(h);
        *error = message;
        return false;
    };
    Owner o;
    // An empty 卡号 is none given (0); a 0 given is out of range like any number the register
    // refuses, and a text that is no number is too.
    const QString number = cell("卡号");
    o.number = number.isEmpty() ? 0 : numberFromText(number);
    if (!number.isEmpty() && o.number == 0)
        o.number = kNotANumber;
    o.name = cell("姓名");
    o.address = cell("住址");
    o.phone = cell("电话");
    o.password = optionalLongNumberFromText(cell("乘梯密码"));
    o.remarks = cell("备注");
    OwnerLimits& l = o.limits;
    // A date cell that also holds a time of day ("2027-01-31 00:00:00") gives its day.
    const QString date = cell("有效日期").section(QLatin1Char(' '), 0, 0);
    if (!Db::Text::read(date, l.validUntil))
        return fail("有效日期", QStringLiteral("“%1”不是有效的日期(年-月-日)!").arg(cell("有效日期")));
    if (!cell("有效次数").isEmpty()) {
        // A count that is no whole number is out of every range: the register refuses it so.
        bool whole = false;
        const int count = cell("有效次数").toInt(&whole);
        l.useCount = whole ? count : -1;
    }
    if (!weekdaysFrom(cell("星期"), &l.weekdays))
        return fail("星期", QStringLiteral("星期只能填写一、二、三、四、五、六、日!"));
    // Any of 星期, 起始时间 or 截止时间 turns the window on, so a weekday-only row gets a window with empty
    // times.
    l.timeWindow.enabled
        = !cell("星期").isEmpty() || !cell("起始时间").isEmpty() || !cell("截止时间").isEmpty();
    // A time that does not read stays empty, which the register refuses for a window.
    Db::Text::read(cell("起始时间"), l.timeWindow.start);
    Db::Text::read(cell("截止时间"), l.timeWindow.end);
    // The first failing slot stops the read; *owner is written only when every cell read, so a
    // failure leaves it unchanged.
    for (int s = 0; s < int(o.elevators.size()); ++s)
        if (!slotFrom(cells, s, elevators, &o.elevators[size_t(s)], head, error))
            return false;
    *owner = o;
    return true;
}

} // namespace OwnerSheet
