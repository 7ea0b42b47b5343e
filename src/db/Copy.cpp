/*
 * Copies a card database from one location into another. copyDatabase opens the source on a
 * connection of its own and reads it inside one transaction, so it sees a single moment. copyInto
 * then opens the target as the program's main connection, checks its schema and builds a plan of
 * tables and columns from the source. Inside one target transaction it checks that the target is
 * empty, clears it and copies each planned table while digesting the source rows. After the
 * commit, verify reads each table back and compares row counts and digests. At the end the source
 * transaction is rolled back and both connections are closed.
 */
#include "db/Copy.h"

#include "db/Database.h"
#include "db/Engine.h"
#include "db/Schema.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Gives the source a connection name apart from the main connection, so both can be open at once;
// closeConnection removes the source by this name.
const QString kSource = QStringLiteral("liftcard-copy-source");

bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Collects the first column of every row. A query that fails gives an empty list, which planCopy
// then treats as a missing table or as a table without rid.
QStringList namesOf(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QStringList out;
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// The name a table has in a database, found as SQLite finds it (case aside); empty when absent.
QString presentName(const QStringList& tables, const QString& name)
{
    for (const QString& t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return QString();
}

// The rows of a table in table order, as both sides digest them: each value's text, a null told
// from an empty text.
class RowDigest {
public:
    // Each value is preceded by a mark that differs for null and non-null, so a null never digests
    // like an empty text. Separators end every value and every row, so ("ab","c") and ("a","bc")
    // give different digests.
    void add(const QSqlQuery& q, int columns)
    {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.value(c);
            m_hash.addData(v.isNull() ? QByteArrayView("\x01N") : QByteArrayView("\x02"));
            if (!v.isNull())
                m_hash.addData(v.toString().toUtf8());
            m_hash.addData(QByteArrayView("\x1f"));
        }
        m_hash.addData(QByteArrayView("\x1e"));
        ++m_rows;
    }
    qint64 rows() const { return m_rows; }
    QString text() const { return QString::fromLatin1(m_hash.result().toHex()); }

private:
    QCryptographicHash m_hash { QCryptographicHash::Sha256 };
    qint64 m_rows = 0;
};

// ORDER BY rid makes both sides return rows in the same order, which the digest depends on.
// Example: table t with columns rid and a gives SELECT "rid","a" FROM "t" ORDER BY rid.
QString selectSql(const QString& table, const QStringList& columns)
{
    QStringList quotedColumns;
    for (const QString& c : columns)
        quotedColumns << Db::quoted(c);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY rid")
        .arg(quotedColumns.join(QLatin1Char(',')), Db::quoted(table));
}

// The target must hold nothing of a community yet: no rows beyond its one settings row.
bool targetIsEmpty(QSqlQuery& q, bool* empty, QString* error)
{
    *empty = true;
    for (const TableDef& t : schemaTables()) {
        if (!Db::run(q, QStringLiteral("SELECT count(*) FROM ") + Db::quoted(t.name), {},
                QStringLiteral("无法读取目标数据库"), error)
            || !q.next())
            return false;
        const qint64 rows = q.value(0).toLongLong();
        // Only config may keep one row: config with 1 row and all others with 0 leaves *empty
        // true, while a second config row sets it false.
        if (rows > (t.name == QLatin1String("config") ? 1 : 0))
            *empty = false;
    }
    return true;
}

struct TablePlan {
    QString sourceName;
    QString name;
    QStringList columns;
};

// The tables and columns to copy: every table of the card database the source has, with the
// source's columns, each of which the (upgraded) target must have.
bool planCopy(const QSqlDatabase& source, const QString& from, QVector<TablePlan>* plan, QString* error)
{
    const QStringList tables = namesOf(source, Db::Engine::tableListSql(source), {});
    for (const TableDef& t : schemaTables()) {
        const QString present = presentName(tables, t.name);
        // Skips a missing table marked ownTable; any other missing table means the file is not a
        // card database.
        if (present.isEmpty()) {
            if (t.ownTable)
                continue; // an older database without it: nothing to copy
            return refuse(error, QStringLiteral("%1 不是本系统的卡数据库（缺少表“%2”）").arg(from, t.name));
        }
        const QStringList columns = namesOf(
            source, Db::Engine::columnListSql(source), { Db::Engine::columnListValue(present, source) });
        // rid is required because selectSql orders by it. Every source column must exist in the
        // target; target columns absent from the source are not written and take their defaults.
        if (!columns.contains(QStringLiteral("rid"), Qt::CaseInsensitive))
            return refuse(error,
                QStringLiteral("%1 的表“%2”缺少整数键列 rid，请先对它运行 liftcard-cli db upgrade")
                    .arg(from, present));
        const QStringList targetColumns = Db::columnNames(t.name);
        for (const QString& c : columns)
            if (!targetColumns.contains(c, Qt::CaseInsensitive))
                return refuse(
                    error, QStringLiteral("%1 的表“%2”有本系统不认识的列“%3”").arg(from, present, c));
        plan->append({ present, t.name, columns });
    }
    return true;
}

bool fail(QString* error, const QString& what, const QSqlError& e)
{
    return refuse(error, what + QStringLiteral("：") + Db::errorText(e));
}

// Copies one table's rows in table order, with their keys; *digest receives the source's.
bool copyTable(const QSqlDatabase& source, const TablePlan& t, Db::CopiedTable* done, QString* error)
{
    QSqlQuery read(source);
    // Forward-only, so rows are stepped through instead of being held for scrolling back.
    read.setForwardOnly(true);
    if (!read.exec(selectSql(t.sourceName, t.columns)))
        return refuse(
            error, QStringLiteral("无法读取源数据库的表“%1”：%2").arg(t.sourceName, read.lastError().text()));
    QStringList names, marks;
    for (const QString& c : t.columns) {
        names << Db::quoted(c);
        marks << QStringLiteral("?");
    }
    QSqlQuery write(Db::connection());
    const QString what = QStringLiteral("无法写入目标数据库的表“%1”").arg(t.name);
    if (!write.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Db::quoted(t.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
        return fail(error, what, write.lastError());
    RowDigest digest;
    const int columns = int(t.columns.size());
    while (read.next()) {
        // Binds by position: SELECT and INSERT list t.columns in the same order, so column c of
        // the read goes to placeholder c.
        for (int c = 0; c < columns; ++c)
            write.bindValue(c, read.value(c));
        if (!write.exec())
            return fail(error, what, write.lastError());
        // Digests the values as read from the source; verify later digests what the target holds
        // and compares the two.
        digest.add(read, columns);
    }
    // next() returns false both at the end and on an error, so lastError tells the two apart.
    if (read.lastError().isValid())
        return refuse(
            error, QStringLiteral("无法读取源数据库的表“%1”：%2").arg(t.sourceName, read.lastError().text()));
    // When the engine supplies a statement for this table, it runs only after all rows and their
    // keys are in place.
    const QString keySql = Db::Engine::keyAfterCopySql(t.name);
    QSqlQuery key(Db::connection());
    if (!keySql.isEmpty() && !Db::run(key, keySql, {}, what, error))
        return false;
    *done = { t.name, digest.rows(), digest.text() };
    return true;
}

// Reads the table back from the target after the commit: its count and digest must be the
// source's.
bool verify(const TablePlan& t, const Db::CopiedTable& copied, QString* error)
{
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    if (!Db::run(q, selectSql(t.name, t.columns), {}, QStringLiteral("无法核对目标数据库"), error))
        return false;
    RowDigest digest;
    while (q.next())
        digest.add(q, int(t.columns.size()));
    if (digest.rows() != copied.rows)
        return refuse(error,
            QStringLiteral("核对失败：表“%1”源数据库 %2 行，目标数据库 %3 行")
                .arg(t.name)
                .arg(copied.rows)
                .arg(digest.rows()));
    if (digest.text() != copied.digest)
        return refuse(error, QStringLiteral("核对失败：表“%1”的内容与源数据库不同").arg(t.name));
    return true;
}

bool copyInto(const QSqlDatabase& source, const QString& from, const QString& to, bool replace,
    QVector<Db::CopiedTable>* copied, QString* error)
{
    if (!Db::open(to, error))
        return false;
    // Db::open creates the tables in an empty target, and the schema check then confirms the
    // target's layout before any row is planned.
    const Db::SchemaReport report = Db::checkSchema(Db::IntegrityCheck::Later);
    if (!report.ok())
        return refuse(error, report.failures.join(QLatin1Char('\n')));
    QVector<TablePlan> plan;
    if (!planCopy(source, from, &plan, error))
        return false;
    QVector<Db::CopiedTable> done;
    // A refusal inside the lambda returns false, so inTransaction rolls back every DELETE and
    // INSERT and the target stays as it was.
    const bool ok = Db::inTransaction(QStringLiteral("复制数据库失败"), error, [&] {
        QSqlQuery q(Db::connection());
        const QString longWork = Db::Engine::longWorkSql(Db::connection());
        if (!longWork.isEmpty() && !Db::run(q, longWork, {}, QStringLiteral("复制数据库失败"), error))
            return false;
        bool empty = true;
        if (!targetIsEmpty(q, &empty, error))
            return false;
        if (!empty && !replace)
            return refuse(error,
                QStringLiteral("目标数据库 %1 中已有数据；要以源数据库替换它，请加 --replace").arg(to));
        // The target's own settings row gives way to the source's, and with --replace every row.
        for (const TableDef& t : schemaTables())
            if (!Db::run(q, QStringLiteral("DELETE FROM ") + Db::quoted(t.name), {},
                    QStringLiteral("无法清空目标数据库"), error))
                return false;
        for (const TablePlan& t : plan) {
            Db::CopiedTable table;
            if (!copyTable(source, t, &table, error))
                return false;
            done << table;
        }
        return true;
    });
    if (!ok)
        return false;
    // done was appended in plan order, so index i pairs each plan entry with its own copy result.
    for (int i = 0; i < plan.size(); ++i)
        if (!verify(plan.at(i), done.at(i), error))
            return false;
    *copied = done;
    return true;
}

} // namespace

bool Db::copyDatabase(
    const QString& from, const QString& to, bool replace, QVector<CopiedTable>* copied, QString* error)
{
    // Compares the two locations as text only.
    if (from == to)
        return refuse(error, QStringLiteral("源数据库与目标数据库相同：") + from);
    bool ok = false;
    {
        QSqlDatabase source = openConnection(from, kSource, error);
        if (source.isValid()) {
            // The source is read under one transaction: a picture of one moment while others work.
            source.transaction();
            const QString longWork = Engine::longWorkSql(source);
            if (!longWork.isEmpty())
                QSqlQuery(source).exec(longWork);
            ok = copyInto(source, from, to, replace, copied, error);
            source.rollback();
        }
    }
    closeConnection(kSource);
    // Closes the main connection that copyInto opened at the target.
    close();
    return ok;
}
