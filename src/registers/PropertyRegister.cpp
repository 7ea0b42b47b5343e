/*
 * Stores and reads the property cards of the wuyecard table and drives their issue, cancel-card
 * and call-password work. The anonymous helpers keep one SELECT text built from kColumns and turn
 * rows into PropertyCard values. The public functions sit on top of those helpers: the list,
 * search and key readers, the load and save path, and the card-road steps. Rows are found by the
 * number their text holds, never by their literal text. Both AddWithNextNumber and
 * saveCancelledFlags run their writes inside Db::inTransaction, so a write that fails inside one
 * of them stops everything after it.
 */
#include "registers/PropertyRegister.h"

#include "cards/DateTimeText.h"
#include "cards/PropertyCards.h"
#include "db/Database.h"
#include "db/RecordColumns.h"
#include "db/Schema.h"
#include "db/Settings.h"
#include "registers/CardJournal.h"
#include "registers/IssueRecords.h"

#include <QJsonArray>

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace PropertyRegister {

namespace {

    // The column set is shared by select, loadCards and writeRow, so reads and writes see the
    // fields in one order.
    const std::vector<Db::TextColumn<PropertyCard>>& kColumns = Db::propertyCardColumns();
    const QString kSelect
        = QStringLiteral("SELECT ") + Db::columnList(kColumns) + QStringLiteral(" FROM wuyecard");
    // Written into an issue record where a property card has no use-count limit, or has no valid
    // date.
    const QString kUnlimited = QStringLiteral("无限制");
    // The rows holding the number bound for it; a file of an older program may keep "007" for 7.
    const QString kHoldsNumber = Db::holdsNumber(QStringLiteral("卡号"));

    // Always returns false, so a caller can write "return failed(...)" on an error path; the
    // message is "what：reason" and is only set when error is non-null.
    bool failed(QString* error, const QString& what, const QSqlError& e)
    {
        if (error)
            *error = what + QStringLiteral("：") + Db::errorText(e);
        return false;
    }

    // How a stored text that does not convert is met: a list shows the row without that value
    // (a file of an older program may hold anything), the one card to be edited is refused, so
    // that a save cannot lose the text.
    enum class Unreadable { Pass, Refuse };

    // Empty where reads every row; ORDER BY rid is always appended, so each result comes in table
    // order.
    bool select(const QString& where, const QVariantList& values, QVector<PropertyCard>& cards,
        QString* error, Unreadable unreadable = Unreadable::Pass)
    {
        // Cleared first, so on any failure the caller sees no stale cards from an earlier call.
        cards.clear();
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true); // the rows are read once, in order
        if (!Db::run(q, kSelect + where + QStringLiteral(" ORDER BY rid"), values,
                QStringLiteral("读取物业卡信息失败"), error))
            return false;
        QString problem;
        while (q.next()) {
            PropertyCard c;
            // With Pass, a row whose text does not convert is still appended with whatever fields
            // were read; only Refuse turns the failed conversion into a failed call.
            if (!Db::readColumns(q, kColumns, c, &problem) && unreadable == Unreadable::Refuse) {
                if (error)
                    *error = QStringLiteral("读取物业卡信息失败：") + problem;
                // The cards read before the bad row are dropped, so a refused read never returns a
                // partial list.
                cards.clear();
                return false;
            }
            cards.append(c);
        }
        return true;
    }

    // " WHERE <field> = ?" of a search.
    QString searchCondition(SearchField field)
    {
        static const char* const columns[] = { "卡号", "持卡人姓名", "所属部门" };
        // A field outside the enum falls back to index 0; for example, a field value of 5 searches
        // on "卡号".
        const int index = field >= ByNumber && field <= ByDepartment ? field : ByNumber;
        return QStringLiteral(" WHERE ") + Db::quoted(QString::fromUtf8(columns[index]))
            + QStringLiteral(" = ?");
    }

    // The row key of the first row holding the number, or an invalid value when there is none.
    bool findRow(QSqlQuery& q, int number, QVariant* rid, QString* error)
    {
        // LIMIT 1 with ORDER BY rid picks the earliest row when several rows hold the same number,
        // for example both "7" and "007".
        q.prepare(QStringLiteral("SELECT rid FROM wuyecard WHERE ") + kHoldsNumber
            + QStringLiteral(" ORDER BY rid LIMIT 1"));
        q.addBindValue(Db::Text::of(number));
        if (!q.exec())
            return failed(error, QStringLiteral("保存物业卡信息失败"), q.lastError());
        *rid = q.next() ? q.value(0) : QVariant();
        return true;
    }

    // Writes the card as active.
    bool writeRow(QSqlQuery& q, PropertyCard card, const QVariant& rid, QString* error)
    {
        // Every save reactivates the card, whatever cancelled flag the caller passed in.
        card.cancelled = false;
        const QVariantList values = Db::columnValues(kColumns, card);
        // An invalid rid means findRow found no row, so the card is appended instead of replacing
        // one.
        if (rid.isValid())
            q.prepare(QStringLiteral(
                "UPDATE wuyecard SET \"卡号\" = ?, \"持卡人姓名\" = ?, \"持卡人电话\" = ?, "
                "\"所属部门\" = ?, \"注销状态\" = ?, \"有效期至\" = ?, \"备注\" = ? WHERE rid = ?"));
        else
            q.prepare(QStringLiteral(
                "INSERT INTO wuyecard (\"卡号\", \"持卡人姓名\", \"持卡人电话\", \"所属部门\", "
                "\"注销状态\", \"有效期至\", \"备注\") VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // The placeholders are filled in the order columnValues returns, so the column names in
        // both statements must stay in kColumns' order. With UPDATE, rid is bound last for the
        // WHERE clause.
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (rid.isValid())
            q.addBindValue(rid);
        return q.exec() || failed(error, QStringLiteral("保存物业卡信息失败"), q.lastError());
    }

    int firstFreeNumber(QString* error)
    {
        // Starts at 0 so that a lookup which writes no number reads as "none free" to
        // AddWithNextNumber and NextPropertyNumber.
        int number = 0;
        Db::lowestFreeNumber(QStringLiteral("wuyecard"), QStringLiteral("卡号"), kFirstNumber, kLastNumber,
            &number, QStringLiteral("读取物业卡信息失败"), error);
        return number;
    }

    bool setFlags(QSqlQuery& q, const QVector<int>& numbers, const QString& flag, QString* error)
    {
        q.prepare(QStringLiteral("UPDATE wuyecard SET \"注销状态\" = ? WHERE ") + kHoldsNumber);
        // The one prepared statement is bound and run again for each number. The first failure
        // returns at once, leaving the remaining numbers untouched.
        for (const int number : numbers) {
            q.addBindValue(flag);
            q.addBindValue(Db::Text::of(number));
            if (!q.exec())
                return failed(error, QStringLiteral("保存注销状态失败"), q.lastError());
        }
        return true;
    }

} // namespace

QStringList rowCells(const PropertyCard& card)
{
    // A number that is absent is left to numberText. An invalid validUntil formats to an empty
    // cell.
    return { numberText(card.number), card.name, card.phone, card.address,
        card.cancelled ? QStringLiteral("是") : QStringLiteral("否"),
        card.validUntil.toString(QStringLiteral("yyyy-MM-dd")), card.remarks };
}

QStringList listHeads()
{
    return { QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("电话"),
        QStringLiteral("所属部门"), QStringLiteral("注销"), QStringLiteral("截止日期"),
        QStringLiteral("备注") };
}

bool all(QVector<PropertyCard>& cards, QString* error)
{
    return select(QString(), {}, cards, error);
}

QStringList searchFields()
{
    return { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("所属部门") };
}

bool search(SearchField field, const QString& text, QVector<PropertyCard>& cards, QString* error)
{
    return select(searchCondition(field), { text }, cards, error);
}

bool allKeys(ListOrder order, QVector<qint64>& keys, QString* error)
{
    // In number order, numberExpression sorts the number text by its value, and rid breaks ties.
    // For example, "7" and "007" sort together, the earlier row first.
    const QString orderBy = order == ListOrder::Number
        ? QStringLiteral(" ORDER BY ") + numberExpression(QStringLiteral("卡号")) + QStringLiteral(", rid")
        : QStringLiteral(" ORDER BY rid");
    return Db::readKeys(QStringLiteral("SELECT rid FROM wuyecard") + orderBy, {}, keys,
        QStringLiteral("读取物业卡信息失败"), error);
}

bool searchKeys(SearchField field, const QString& text, QVector<qint64>& keys, QString* error)
{
    return Db::readKeys(
        QStringLiteral("SELECT rid FROM wuyecard") + searchCondition(field) + QStringLiteral(" ORDER BY rid"),
        { text }, keys, QStringLiteral("读取物业卡信息失败"), error);
}

bool loadCards(const QVector<qint64>& keys, QHash<qint64, PropertyCard>& cards, QString* error)
{
    // Column 0 is rid, the hash key; the card's columns follow it.
    return Db::selectByKeys(
        QStringLiteral("wuyecard"), QStringLiteral("rid,") + Db::columnList(kColumns), keys,
        [&](const QSqlQuery& q) {
            PropertyCard card;
            Db::readColumns(q, kColumns, card, nullptr, 1); // a list shows what it can read
            cards.insert(q.value(0).toLongLong(), card);
        },
        QStringLiteral("读取物业卡信息失败"), error);
}

qint64 keyOf(int number, QString* error)
{
    QVector<qint64> keys;
    if (!Db::readKeys(QStringLiteral("SELECT rid FROM wuyecard WHERE ") + kHoldsNumber
                + QStringLiteral(" ORDER BY rid LIMIT 1"),
            { Db::Text::of(number) }, keys, QStringLiteral("读取物业卡信息失败"), error))
        return 0;
    // QVector::value returns 0 when no row matched or the read failed, which matches the 0
    // promised for "none".
    return keys.value(0);
}

bool LoadPropertyCard(int number, PropertyCard& card, QString* error)
{
    QVector<PropertyCard> found;
    // An empty result returns false without setting *error, which tells "no such card" apart from
    // a database failure.
    if (!select(QStringLiteral(" WHERE ") + kHoldsNumber, { Db::Text::of(number) }, found, error,
            Unreadable::Refuse)
        || found.isEmpty())
        return false;
    card = found.first();
    return true;
}

int NextPropertyNumber(QString* error)
{
    return firstFreeNumber(error);
}

QString noFreeNumberText()
{
    return QStringLiteral("物业卡号%1到%2已全部使用，无法添加新的物业卡!").arg(kFirstNumber).arg(kLastNumber);
}

QString numberProblem(const std::optional<int>& number)
{
    if (!number || *number < 1 || *number > 65535)
        return QStringLiteral("物业卡号必须是1到65535之间的整数!");
    return QString();
}

QString validate(const PropertyCard& card)
{
    // Checked first, so later code such as SavePropertyCard may dereference card.number once
    // validate passes.
    const QString problem = numberProblem(card.number);
    if (!problem.isEmpty())
        return problem;
    // Each limit refers to the card's own strings and counts QString units. For example, a
    // 31-character name gives "姓名最多30个字符!".
    struct Limit {
        const QString& value;
        const char* field;
        int length;
    };
    const Limit limits[]
        = { { card.name, "姓名", 30 }, { card.phone, "电话", 12 }, { card.address, "所属部门", 14 } };
    for (const Limit& l : limits)
        if (l.value.size() > l.length)
            return QStringLiteral("%1最多%2个字符!").arg(QString::fromUtf8(l.field)).arg(l.length);
    return QString();
}

bool SavePropertyCard(const PropertyCard& card, SaveMode mode, QString* error)
{
    const QString problem = validate(card);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    QSqlQuery q(Db::connection());
    QVariant rid;
    // Looks up by the number, not by any key the caller holds, so an edit replaces the earliest
    // row with that number.
    if (!findRow(q, *card.number, &rid, error))
        return false;
    // Only Add refuses an existing row. An edit with no matching row falls through to writeRow and
    // inserts.
    if (rid.isValid() && mode == SaveMode::Add) {
        if (error)
            *error = QStringLiteral("输入的物业卡号已存在，请重新填写!");
        return false;
    }
    return writeRow(q, card, rid, error);
}

bool AddWithNextNumber(PropertyCard& card, QString* error)
{
    // Another workstation may take the same number between the look-up and the insert: the
    // unique index refuses the second, which then takes the next free number.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool writeTried = false; // only a write that failed is tried again
        // Working on a copy leaves card unchanged unless the insert commits.
        PropertyCard numbered = card;
        const bool saved = Db::inTransaction(QStringLiteral("保存物业卡信息失败"), error, [&] {
            QSqlQuery q(Db::connection());
            QString lookupError;
            const int number = firstFreeNumber(&lookupError);
            if (number == 0) {
                if (error)
                    *error = lookupError.isEmpty() ? noFreeNumberText() : lookupError;
                return false;
            }
            numbered.number = number;
            const QString problem = validate(numbered);
            if (!problem.isEmpty()) {
                if (error)
                    *error = problem;
                return false;
            }
            writeTried = true;
            return writeRow(q, numbered, QVariant(), error);
        });
        // The number is only copied back after the transaction succeeded.
        if (saved) {
            card.number = numbered.number;
            return true;
        }
        // A failure before any write, such as no free number, a lookup error or a failed
        // validation, would fail again, so it returns at once. Only a refused insert earns another
        // attempt.
        if (!writeTried)
            return false;
    }
    // Three refused inserts in a row give up, with *error from the last attempt.
    return false;
}

int DeletePropertyCard(int number, QString* error)
{
    QSqlQuery q(Db::connection());
    // The subquery limits the delete to the earliest row holding the number, so at most one row
    // goes even when several hold it.
    q.prepare(QStringLiteral("DELETE FROM wuyecard WHERE rid = (SELECT rid FROM wuyecard WHERE ")
        + kHoldsNumber + QStringLiteral(" ORDER BY rid LIMIT 1)"));
    q.addBindValue(Db::Text::of(number));
    if (!q.exec()) {
        failed(error, QStringLiteral("删除物业卡失败"), q.lastError());
        return 0;
    }
    // Any positive row count maps to 1, so the caller gets 1 or 0.
    return q.numRowsAffected() > 0 ? 1 : 0;
}

QString issueProblem(const PropertyCard& card)
{
    return !card.number ? QStringLiteral("物业信息出现异常！错误:卡号为空值") : QString();
}

bool issueNeedsConfirmation(const PropertyCard& card)
{
    return card.cancelled;
}

QString issueConfirmationText()
{
    return QStringLiteral("此信息已注销，是否继续发卡?");
}

CardImageBuilder propertyCardBuilder(const PropertyCard& card)
{
    return [card](const LocalSettings& settings, CardImage& image, QString* error) {
        return BuildPropertyCardImage(settings, card, image, error);
    };
}

namespace {

    IssueRecord propertyIssueRecord(const PropertyCard& card, const QString& operatorName)
    {
        IssueRecord r;
        r.number = Db::Text::of(card.number);
        r.name = card.name;
        r.address = card.address;
        // Property cards keep 注销状态 "1" for cancelled; the record keeps the owners' sense.
        r.active = QLatin1String(card.cancelled ? "0" : "1");
        r.useCount = kUnlimited;
        // An invalid date, such as a card saved without one, records "无限制" rather than an empty
        // text.
        r.validUntil
            = card.validUntil.isValid() ? card.validUntil.toString(QStringLiteral("yyyy-MM-dd")) : kUnlimited;
        r.operatorName = operatorName;
        return r;
    }

} // namespace

AfterCardWritten issueRecorder(const PropertyCard& card, const QString& operatorName)
{
    CardBookkeeping record = IssueRecords::issueBookkeeping(propertyIssueRecord(card, operatorName));
    record.kind = QStringLiteral("物业卡");
    // For example, card 65001 of a holder named A gives the target "物业卡 65001 A".
    record.target = QStringLiteral("物业卡 %1 %2").arg(numberText(card.number), card.name);
    return record;
}

bool RecordPropertyIssue(const PropertyCard& card, const QString& operatorName, QString* error)
{
    IssueRecord r = propertyIssueRecord(card, operatorName);
    return IssueRecords::add(r, error);
}

CardRoadOutcome MakePropertyCard(const PropertyCard& card, const QString& operatorName, bool confirmed,
    bool changeKeys, const CardProgress& progress, const QString& port)
{
    CardRoadOutcome out;
    out.caption = QStringLiteral("制卡提示");
    out.message = issueProblem(card);
    if (!out.message.isEmpty())
        return out;
    // A cancelled card returns the question with caption "提示" and writes nothing. The caller asks
    // the operator and calls again with confirmed true.
    if (issueNeedsConfirmation(card) && !confirmed) {
        out.caption = QStringLiteral("提示");
        out.message = issueConfirmationText();
        return out;
    }
    // The checks above run before this, so the card road is only reached for a card with a number
    // that is active or confirmed.
    return makeCard(propertyCardBuilder(card), changeKeys, progress, issueRecorder(card, operatorName), port);
}

QString cancelListProblem(const QVector<int>& cancelled)
{
    // Numbers are checked before the count. A bad number is reported even in a list that also
    // exceeds the capacity.
    for (const int number : cancelled)
        if (!numberProblem(number).isEmpty())
            return numberProblem(number);
    // For example, 89 cancelled numbers give the message with 88 and 89.
    if (cancelled.size() <= kCancelCardCapacity)
        return QString();
    return QStringLiteral("注销卡最多只能写入%1张物业卡，已注销物业卡列表中有%2张，请减少后再制卡!")
        .arg(kCancelCardCapacity)
        .arg(cancelled.size());
}

CardImageBuilder cancelCardBuilder(const QVector<int>& cancelled)
{
    return [cancelled](const LocalSettings& settings, CardImage& image, QString* error) {
        // Checked again when the image is built, against the list the builder captured.
        const QString problem = cancelListProblem(cancelled);
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
        return BuildPropertyCancelImage(settings, cancelled, image, error);
    };
}

AfterCardWritten cancelledFlagsRecorder(
    const QVector<int>& cancelled, const QVector<int>& active, const CardProgress& progress)
{
    CardBookkeeping flags;
    flags.kind = QStringLiteral("物业注销卡");
    flags.target = QStringLiteral("物业卡注销状态");
    flags.step = CardJournal::kPropertyFlagsStep;
    // The keys "cancelled" and "active" must match what saveCancelledFlags reads back.
    flags.data = { { QStringLiteral("cancelled"), CardJournal::numberList(cancelled) },
        { QStringLiteral("active"), CardJournal::numberList(active) } };
    flags.progress = progress;
    return flags;
}

bool saveCancelledFlags(const QJsonObject& data, const CardProgress& progress, QString* error)
{
    const auto report = [&progress](int value) {
        if (progress)
            progress(value);
    };
    const auto numbers = [&data](const QString& key) {
        QVector<int> out;
        // Each entry is stored as text and converted back with numberFromText.
        for (const QJsonValue& v : data.value(key).toArray())
            out << numberFromText(v.toString());
        return out;
    };
    const bool saved = Db::inTransaction(QStringLiteral("保存注销状态失败"), error, [&] {
        QSqlQuery q(Db::connection());
        report(60);
        // Cancelled numbers are written before active ones. If one number is in both lists, the
        // row ends up with "0".
        const bool ok = setFlags(q, numbers(QStringLiteral("cancelled")), QStringLiteral("1"), error);
        report(80);
        // The && skips the active list once the cancelled list failed, so the transaction stops
        // there.
        return ok && setFlags(q, numbers(QStringLiteral("active")), QStringLiteral("0"), error);
    });
    // 100 is reported only after the transaction succeeded; a failed save stops at 60 or 80.
    if (saved)
        report(100);
    return saved;
}

bool cancelLists(QVector<PropertyCard>& cancelled, QVector<PropertyCard>& active, QString* error)
{
    cancelled.clear();
    active.clear();
    QVector<PropertyCard> cards;
    if (!all(cards, error))
        return false;
    // Each card goes to exactly one list, in the order all returned them.
    for (const PropertyCard& c : cards)
        (c.cancelled ? cancelled : active).append(c);
    return true;
}

bool loadCallPasswords(CallPasswords& passwords, QString* error)
{
    LocalSettings settings;
    if (!LoadSettings(settings, error))
        return false;
    passwords = settings.callPasswords;
    return true;
}

QString callPasswordProblem(const CallPasswords& passwords)
{
    // The card carries a password as a signed 32-bit number; the controllers take none below 0.
    for (int i = 0; i < kCallPasswords; ++i) {
        // Index i is zero-based; the message names it as i + 1, so the first password is "呼梯密码1".
        const std::optional<qint64>& p = passwords[size_t(i)];
        // An absent password passes. For example, 2147483648 exceeds qint32's maximum and is
        // refused.
        if (p && (*p < 0 || *p > std::numeric_limits<qint32>::max()))
            return QStringLiteral("呼梯密码%1必须是0到2147483647之间的数字!").arg(i + 1);
    }
    return QString();
}

bool saveCallPasswords(const CallPasswords& passwords, QString* error)
{
    // Validated before anything is stored, so one bad password stores none of the ten.
    const QString problem = callPasswordProblem(passwords);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    return Settings::setCallPasswords(passwords, error);
}

} // namespace PropertyRegister
