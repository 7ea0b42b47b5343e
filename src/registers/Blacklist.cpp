/*
 * Reads and changes the 注销 flags of an elevator's owners in UserIcinfo and builds blacklist card
 * jobs. walkOwnersOf runs one query that matches the elevator against the eight kzqname slots and
 * hands each row to a visitor, which ownersOf sorts into lists and searchActive filters. addJob
 * and removeJob pair a card builder carrying the owner numbers with bookkeeping that names the
 * flags to set. saveFlags reads that bookkeeping back and hands it to setFlags, which applies
 * every change in one transaction.
 */
#include "registers/Blacklist.h"

#include "cards/OwnerCards.h"
#include "db/Database.h"
#include "db/TextColumns.h"
#include "registers/CardJournal.h"

#include <QJsonArray>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// 注销 "1" marks an active owner and "0" a blacklisted one; any other value puts the owner in
// neither list.
const QString kActive = QStringLiteral("1");
const QString kBlacklisted = QStringLiteral("0");

QString readError(const QSqlQuery& q)
{
    return QStringLiteral("读取用户信息失败：") + Db::errorText(q.lastError());
}

// "kzqname1 = ? OR ... OR kzqname8 = ?": the owner has the elevator in one of his slots.
QString hasElevator()
{
    QStringList tests;
    // Each of the eight placeholders is bound to the elevator name, in slot order, by walkOwnersOf
    // and setFlags.
    for (int i = 1; i <= 8; ++i)
        tests << Db::quoted(QStringLiteral("kzqname%1").arg(i)) + QStringLiteral(" = ?");
    return tests.join(QStringLiteral(" OR "));
}

// An owner number as its row or the journal keeps it; an empty text is none.
bool readOwnerNumber(const QString& text, int* number)
{
    std::optional<int> read;
    // Fails both for text that cannot be read and for text read as no value, so a row without an
    // owner number stops the walk.
    if (!Db::Text::read(text, read) || !read)
        return false;
    *number = *read;
    return true;
}

// The owner rows of the elevator in table order, each once, with the chosen extra column.
// visit(entry, cancelFlag, extra) is called for each.
template <typename Visit>
bool walkOwnersOf(const QString& elevatorName, const QString& extraColumn, QString* error, Visit visit)
{
    QSqlQuery q(Db::connection());
    // ORing the slots returns each owner row once even when several slots name the elevator. The
    // extra column is 住址 for ownersOf and the searched column for searchActive.
    q.prepare(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 ORDER BY rid")
                  .arg(Db::quoted(QStringLiteral("卡号")), Db::quoted(QStringLiteral("姓名")),
                      Db::quoted(QStringLiteral("注销")), Db::quoted(extraColumn),
                      Db::quoted(QStringLiteral("UserIcinfo")), hasElevator()));
    for (int i = 0; i < 8; ++i)
        q.addBindValue(elevatorName);
    if (!q.exec()) {
        if (error)
            *error = readError(q);
        return false;
    }
    while (q.next()) {
        Blacklist::Entry entry { 0, q.value(1).toString() };
        const QString number = q.value(0).toString();
        // One unreadable owner number ends the walk with false; rows visited before it are already
        // in the caller's output.
        if (!readOwnerNumber(number, &entry.number)) {
            if (error)
                *error = QStringLiteral("读取用户信息失败：")
                    + Db::unreadableText(QStringLiteral("卡号"), number);
            return false;
        }
        // The visitor gets the entry, the raw 注销 text and the extra column's text.
        visit(entry, q.value(2).toString(), q.value(3).toString());
    }
    return true;
}

QVector<int> numbersOf(const QVector<Blacklist::Entry>& entries)
{
    QVector<int> out;
    for (const Blacklist::Entry& e : entries)
        out << e.number;
    return out;
}

// Sets 注销 of the owners in one transaction: first every owner of the elevator (when
// elevatorName is given) from "0" to "1", then the listed owners to flag.
bool setFlags(const QString& elevatorName, const QVector<int>& numbers, const QString& flag, QString* error)
{
    const QString what = QStringLiteral("保存黑名单标志失败");
    return Db::inTransaction(what, error, [&] {
        const QString table = Db::quoted(QStringLiteral("UserIcinfo"));
        const QString cancel = Db::quoted(QStringLiteral("注销"));
        QSqlQuery q(Db::connection());
        if (!elevatorName.isEmpty()) {
            // Bind order follows the placeholders: SET value "1", WHERE value "0", then the name
            // once per slot.
            QVariantList values = { kActive, kBlacklisted };
            for (int i = 0; i < 8; ++i)
                values << elevatorName;
            // Releasing every blacklisted owner of the elevator first means owners left off the
            // new card end active; an owner also in numbers is then set to flag.
            if (!Db::run(q,
                    QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ? AND (%3)")
                        .arg(table, cancel, hasElevator()),
                    values, what, error))
                return false;
        }
        const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                   .arg(table, cancel, Db::quoted(QStringLiteral("卡号")));
        // One UPDATE per number. The first failing statement makes the transaction's work return
        // false at once.
        for (const int number : numbers)
            if (!Db::run(q, update, { flag, Db::Text::of(number) }, what, error))
                return false;
        return true;
    });
}

// The bookkeeping of a blacklist card: the flags setFlags sets once it was written.
CardBookkeeping flagsBookkeeping(const std::optional<int>& elevatorNumber, const QString& elevatorName,
    const QVector<int>& numbers, const QString& flag)
{
    CardBookkeeping b;
    b.kind = QStringLiteral("黑名单卡");
    b.target = QStringLiteral("电梯 %1").arg(Db::Text::of(elevatorNumber));
    b.controller = elevatorNumber;
    b.step = CardJournal::kOwnerFlagsStep;
    // Numbers are kept as decimal texts, which saveFlags reads back through readOwnerNumber.
    b.data = { { QStringLiteral("elevatorName"), elevatorName },
        { QStringLiteral("numbers"), CardJournal::numberList(numbers) }, { QStringLiteral("flag"), flag } };
    return b;
}

CardImageBuilder blacklistCard(
    const std::optional<int>& elevatorNumber, const QVector<Blacklist::Entry>& blacklist)
{
    // The numbers are copied into the builder now, so it does not need the entries to live until
    // the card is written.
    const QVector<int> numbers = numbersOf(blacklist);
    return [elevatorNumber, numbers](const LocalSettings& settings, CardImage& image, QString* error) {
        return BuildOwnerBlacklistImage(settings, elevatorNumber, numbers, image, error);
    };
}

} // namespace

namespace Blacklist {

bool ownersOf(const QString& elevatorName, Lists& lists, QString* error)
{
    // lists is reset first; if the walk fails, it holds only the rows seen before the error.
    lists = Lists();
    return walkOwnersOf(elevatorName, QStringLiteral("住址"), error,
        [&lists](const Entry& entry, const QString& flag, const QString&) {
            if (flag == kActive)
                lists.active.append(entry);
            else if (flag == kBlacklisted)
                lists.blacklisted.append(entry);
        });
}

QStringList searchFields()
{
    return { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("住址") };
}

bool searchActive(
    const QString& elevatorName, int field, const QString& text, QVector<Entry>& found, QString* error)
{
    found.clear();
    // An index outside searchFields falls back to 卡号. Matching is exact text equality, and only
    // active owners are kept.
    const QString column = searchFields().value(field, QStringLiteral("卡号"));
    return walkOwnersOf(
        elevatorName, column, error, [&](const Entry& entry, const QString& flag, const QString& value) {
            if (flag == kActive && value == text)
                found.append(entry);
        });
}

bool exceedsCapacity(int ticked, int alreadyBlacklisted)
{
    // With kCapacity 88, 80 blacklisted plus 8 ticked fits, while 80 plus 9 exceeds.
    return ticked + alreadyBlacklisted > kCapacity;
}

QVector<Entry> withAdded(const QVector<Entry>& blacklisted, const QVector<Entry>& ticked)
{
    QVector<Entry> out = blacklisted;
    // Blacklisted [X] with ticked [A, B, C] gives [X, C, B, A].
    for (auto it = ticked.crbegin(); it != ticked.crend(); ++it)
        out.append(*it);
    return out;
}

CardJob addJob(const Elevator& elevator, const QVector<Entry>& blacklist)
{
    // The elevator name makes setFlags first release all of the elevator's blacklisted owners,
    // then blacklist exactly the card's numbers.
    return { blacklistCard(elevator.number, blacklist),
        flagsBookkeeping(elevator.number, elevator.name, numbersOf(blacklist), kBlacklisted) };
}

CardJob removeJob(const Elevator& elevator, const QVector<Entry>& blacklist, const QVector<Entry>& released)
{
    // No elevator name is passed, so only the released owners become "1" and every other owner
    // keeps its flag.
    return { blacklistCard(elevator.number, blacklist),
        flagsBookkeeping(elevator.number, QString(), numbersOf(released), kActive) };
}

bool saveFlags(const QJsonObject& data, QString* error)
{
    QVector<int> numbers;
    // A missing or non-array numbers value gives an empty list. A non-string element reads as
    // empty text and is refused.
    for (const QJsonValue& v : data.value(QStringLiteral("numbers")).toArray()) {
        int number = 0;
        if (!readOwnerNumber(v.toString(), &number)) {
            if (error)
                *error = QStringLiteral("保存黑名单标志失败：黑名单业主编号“%1”无法读取").arg(v.toString());
            return false;
        }
        numbers << number;
    }
    // A missing elevatorName reads as empty, which skips the release step in setFlags.
    return setFlags(data.value(QStringLiteral("elevatorName")).toString(), numbers,
        data.value(QStringLiteral("flag")).toString(), error);
}

} // namespace Blacklist
