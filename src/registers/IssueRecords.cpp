#include "registers/IssueRecords.h"

#include "cards/Clock.h"
#include "db/Database.h"
#include "db/TextColumns.h"
#include "registers/CardJournal.h"
#include "registers/ListExport.h"

#include <QHash>
#include <QSqlError>

#include <QSqlQuery>
#include <algorithm>

namespace {

const QString kUnlimited = QStringLiteral("无限制");
const QString kColumns
    = QStringLiteral("rid, \"缴费日期\", \"缴费时间\", \"卡号\", \"姓名\", \"住址\", \"注销\", "
                     "\"次数限制\", \"日期限制\", \"创建时间\", \"操作员\"");

bool failed(QString* error, const QString& what, const QSqlError& e)
{
    if (error)
        *error = what + Db::errorText(e);
    return false;
}

// Many cells repeat (dates, limits, operators); rows read from one query share their texts.
class TextPool {
public:
    QString operator()(const QVariant& value)
    {
        const QString text = value.toString();
        auto it = m_texts.constFind(text);
        if (it != m_texts.constEnd())
            return *it;
        m_texts.insert(text, text);
        return text;
    }

private:
    QHash<QString, QString> m_texts;
};

// The record of a row of a query of kColumns.
IssueRecord recordFrom(const QSqlQuery& q, TextPool& pool)
{
    IssueRecord r;
    r.key = q.value(0).toLongLong();
    r.date = pool(q.value(1));
    r.time = q.value(2).toString();
    r.number = pool(q.value(3));
    r.name = pool(q.value(4));
    r.address = pool(q.value(5));
    r.active = pool(q.value(6));
    r.useCount = pool(q.value(7));
    r.validUntil = pool(q.value(8));
    r.created = pool(q.value(9));
    r.operatorName = pool(q.value(10));
    return r;
}

// Runs the query (its statement prepared, values bound) and reads its rows.
bool readRecords(QSqlQuery& q, QVector<IssueRecord>& out, QString* error)
{
    if (!q.exec())
        return failed(error, QStringLiteral("读取发卡记录失败："), q.lastError());
    TextPool pool;
    while (q.next())
        out.append(recordFrom(q, pool));
    return true;
}

// " WHERE <column> = ?" for a search.
QString searchCondition(IssueRecords::SearchField field)
{
    static const char* const columns[] = { "卡号", "缴费日期", "姓名" };
    return QStringLiteral(" WHERE ") + Db::quoted(QString::fromUtf8(columns[field])) + QStringLiteral(" = ?");
}

bool emptySearch(IssueRecords::SearchField field, const QString& text, QString* error)
{
    if (!text.isEmpty())
        return false;
    if (error)
        *error
            = QStringLiteral("请选输入") + IssueRecords::searchFieldNames().value(field) + QLatin1Char('!');
    return true;
}

bool select(const QString& where, const QString& value, QVector<IssueRecord>& records, QString* error)
{
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM \"CardRecord\"") + where
        + QStringLiteral(" ORDER BY rid"));
    if (!where.isEmpty())
        q.addBindValue(value);
    QVector<IssueRecord> out;
    if (!readRecords(q, out, error))
        return false;
    records = out;
    return true;
}

bool selectKeys(const QString& where, const QString& value, QVector<qint64>& keys, QString* error)
{
    // Without an order SQLite may read the keys from the narrow index of the card numbers
    // rather than from the whole table; they are put in table order here.
    QVector<qint64> found;
    if (!Db::readKeys(QStringLiteral("SELECT rid FROM \"CardRecord\"") + where,
            where.isEmpty() ? QVariantList() : QVariantList { value }, found,
            QStringLiteral("读取发卡记录失败"), error))
        return false;
    std::sort(found.begin(), found.end());
    keys.swap(found);
    return true;
}

} // namespace

namespace IssueRecords {

QStringList searchFieldNames()
{
    return { QStringLiteral("用户卡号"), QStringLiteral("缴费日期"), QStringLiteral("持卡人姓名") };
}

QStringList listHeads()
{
    return { QStringLiteral("发卡日期"), QStringLiteral("发卡时间"), QStringLiteral("编号"),
        QStringLiteral("姓名"), QStringLiteral("住址"), QStringLiteral("注销"), QStringLiteral("次数"),
        QStringLiteral("截止日期"), QStringLiteral("创建时间"), QStringLiteral("操作员") };
}

QStringList exportHeads()
{
    QStringList heads = listHeads();
    heads[1] = QStringLiteral("时间");
    return heads;
}

QStringList cells(const IssueRecord& r)
{
    const QString cancelled
        = r.active == QLatin1String("0") ? QStringLiteral("已注销") : QStringLiteral("否");
    return { r.date, r.time, r.number, r.name, r.address, cancelled, r.useCount, r.validUntil, r.created,
        r.operatorName };
}

bool add(IssueRecord& record, QString* error)
{
    const QDateTime now = Clock::now();
    if (record.date.isEmpty()) {
        record.date = now.toString(QStringLiteral("yyyy-MM-dd"));
        record.time = now.toString(QStringLiteral("HH:mm:ss"));
    }
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral(
        "INSERT INTO \"CardRecord\" (\"缴费日期\", \"缴费时间\", \"卡号\", \"姓名\", \"住址\", "
        "\"注销\", \"次数限制\", \"日期限制\", \"创建时间\", \"操作员\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QString& value : { record.date, record.time, record.number, record.name, record.address,
             record.active, record.useCount, record.validUntil, record.created, record.operatorName })
        q.addBindValue(value.isNull() ? QStringLiteral("") : value);
    if (!q.exec())
        return failed(error, QStringLiteral("发卡记录保存失败："), q.lastError());
    record.key = q.lastInsertId().toLongLong();
    emit notifier()->recordAdded(record);
    return true;
}

IssueRecord ownerIssueRecord(const Owner& owner, const QString& operatorName)
{
    IssueRecord r;
    r.number = QString::number(owner.number);
    r.name = owner.name;
    r.address = owner.address;
    r.active = QLatin1String(owner.limits.active ? "1" : "0");
    r.useCount = owner.limits.useCount ? QString::number(*owner.limits.useCount) : kUnlimited;
    r.validUntil = owner.limits.validUntil.isValid()
        ? owner.limits.validUntil.toString(QStringLiteral("yyyy-MM-dd"))
        : kUnlimited;
    r.created = Db::Text::of(owner.createdDate) + QLatin1Char(' ') + Db::Text::of(owner.createdTime);
    r.operatorName = operatorName;
    return r;
}

bool RecordOwnerIssue(const Owner& owner, const QString& operatorName, QString* error)
{
    IssueRecord r = ownerIssueRecord(owner, operatorName);
    return add(r, error);
}

namespace {

    // The fields an issue record keeps beyond its date and time, under their column names.
    QVector<QPair<QString, QString IssueRecord::*>> bookkeepingFields()
    {
        return { { QStringLiteral("卡号"), &IssueRecord::number },
            { QStringLiteral("姓名"), &IssueRecord::name }, { QStringLiteral("住址"), &IssueRecord::address },
            { QStringLiteral("注销"), &IssueRecord::active },
            { QStringLiteral("次数限制"), &IssueRecord::useCount },
            { QStringLiteral("日期限制"), &IssueRecord::validUntil },
            { QStringLiteral("创建时间"), &IssueRecord::created },
            { QStringLiteral("操作员"), &IssueRecord::operatorName } };
    }

} // namespace

CardBookkeeping issueBookkeeping(const IssueRecord& record)
{
    CardBookkeeping b;
    b.operatorName = record.operatorName;
    b.step = CardJournal::kIssueRecordStep;
    for (const auto& [column, field] : bookkeepingFields())
        b.data.insert(column, record.*field);
    return b;
}

bool addFromBookkeeping(const QJsonObject& data, QString* error)
{
    IssueRecord r;
    for (const auto& [column, field] : bookkeepingFields())
        r.*field = data.value(column).toString();
    // Completed later from the journal, the record keeps the day the card was written.
    const QDateTime written = QDateTime::fromString(
        data.value(CardJournal::kWrittenAtKey).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (written.isValid()) {
        r.date = written.toString(QStringLiteral("yyyy-MM-dd"));
        r.time = written.toString(QStringLiteral("HH:mm:ss"));
    }
    return add(r, error);
}

bool all(QVector<IssueRecord>& records, QString* error)
{
    return select(QString(), QString(), records, error);
}

bool search(SearchField field, const QString& text, QVector<IssueRecord>& records, QString* error)
{
    return !emptySearch(field, text, error) && select(searchCondition(field), text, records, error);
}

bool allKeys(QVector<qint64>& keys, QString* error)
{
    return selectKeys(QString(), QString(), keys, error);
}

bool searchKeys(SearchField field, const QString& text, QVector<qint64>& keys, QString* error)
{
    return !emptySearch(field, text, error) && selectKeys(searchCondition(field), text, keys, error);
}

bool load(const QVector<qint64>& keys, QHash<qint64, IssueRecord>& records, QString* error)
{
    TextPool pool;
    return Db::selectByKeys(
        QStringLiteral("CardRecord"), kColumns, keys,
        [&](const QSqlQuery& q) {
            const IssueRecord r = recordFrom(q, pool);
            records.insert(r.key, r);
        },
        QStringLiteral("读取发卡记录失败"), error);
}

bool remove(const QVector<qint64>& keys, int* deleted, QString* error)
{
    int count = 0;
    const bool removed = Db::inTransaction(QStringLiteral("删除发卡记录失败"), error, [&] {
        QSqlQuery q(Db::connection());
        q.prepare(QStringLiteral("DELETE FROM \"CardRecord\" WHERE rid = ?"));
        for (qint64 key : keys) {
            q.addBindValue(key);
            if (!q.exec())
                return failed(error, QStringLiteral("删除发卡记录失败："), q.lastError());
            count += q.numRowsAffected();
        }
        return true;
    });
    if (!removed)
        return false;
    if (deleted)
        *deleted = count;
    return true;
}

bool exportList(
    const QVector<IssueRecord>& records, bool tsv, const QString& path, QString* message, QString* error)
{
    const QString extension = tsv ? QStringLiteral("tsv") : QStringLiteral("xlsx");
    const QString file
        = path.isEmpty() ? ListExport::pathNextToDatabase(QStringLiteral("发卡记录"), extension) : path;
    QVector<QStringList> rows;
    rows.reserve(records.size());
    for (const IssueRecord& r : records)
        rows.append(cells(r));
    const bool written = tsv ? ListExport::writeTsv(file, exportHeads(), rows, error)
                             : ListExport::writeXlsx(file, exportHeads(), rows, error);
    if (written && message)
        *message = QStringLiteral("发卡记录保存成功!\n") + file;
    return written;
}

IssueRecordNotifier* notifier()
{
    static IssueRecordNotifier instance;
    return &instance;
}

} // namespace IssueRecords
