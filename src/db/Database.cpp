#include "db/Database.h"

#include "db/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kConnection = QStringLiteral("liftcard");

// The config row of a new file. Blank cards carry the key FF FF FF FF FF FF, so a new
// installation writes them with that fixed key and leaves the keys alone.
const QList<QPair<QString, QString>> kConfigDefaults = {
    { QStringLiteral("xqno"), QStringLiteral("1") },
    { QStringLiteral("ComPort"), QString() },
    { QStringLiteral("sSec"), QStringLiteral("1") },
    { QStringLiteral("eSec"), QStringLiteral("5") },
    { QStringLiteral("业主安全级别"), QStringLiteral("0") },
    { QStringLiteral("物业安全级别"), QStringLiteral("0") },
    { QStringLiteral("扇区1"), QStringLiteral("1") },
    { QStringLiteral("扇区2"), QStringLiteral("2") },
    { QStringLiteral("扇区3"), QStringLiteral("3") },
    { QStringLiteral("扇区4"), QStringLiteral("4") },
    { QStringLiteral("扇区5"), QStringLiteral("5") },
    { QStringLiteral("卡密码"), QStringLiteral("FFFFFFFFFFFF") },
    { QStringLiteral("卡密码类型"), QStringLiteral("1") },
    { QStringLiteral("4851协议"), QStringLiteral("0") },
    { QStringLiteral("4852协议"), QStringLiteral("0") },
    { QStringLiteral("黑名单类型"), QStringLiteral("0") },
    { QStringLiteral("使用记录开关"), QStringLiteral("关") },
    { QStringLiteral("自动充值开关"), QStringLiteral("关") },
    { QStringLiteral("局域总线IP"), QStringLiteral("127.0.0.1") },
    { QStringLiteral("自动修改卡密码"), QStringLiteral("关") },
    { QStringLiteral("OldUserCheck"), QStringLiteral("0") },
    { QStringLiteral("UserCheck"), QStringLiteral("0") },
    { QStringLiteral("UserLimitedEn"), QStringLiteral("1") },
    { QStringLiteral("AdminCheck"), QStringLiteral("0") },
    { QStringLiteral("AdminLimitedEn"), QStringLiteral("1") },
    { QStringLiteral("UserEffectDate"), QStringLiteral("2017-01-01") },
    { QStringLiteral("UserLessThanDate"), QStringLiteral("2017-01-01") },
};

// Columns that identify a row.
const QList<QPair<QString, QStringList>> kUniqueIndexes = {
    { QStringLiteral("controlinfo"), { QStringLiteral("ControlNo") } },
    { QStringLiteral("UserIcinfo"), { QStringLiteral("卡号") } },
    { QStringLiteral("wuyecard"), { QStringLiteral("卡号") } },
    { QStringLiteral("login"), { QStringLiteral("用户名") } },
    { QStringLiteral("用户发卡"), { QStringLiteral("控制器号"), QStringLiteral("卡ID") } },
    { QStringLiteral("用户发卡"), { QStringLiteral("控制器号"), QStringLiteral("存储地址") } },
};

bool fail(QString* error, const QString& what, const QSqlError& e)
{
    if (error)
        *error = what + QStringLiteral("：") + e.text();
    return false;
}

bool exec(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    return fail(error, QStringLiteral("数据库操作失败"), q.lastError());
}

QString createTableSql(const TableDef& t)
{
    // Every table keeps an integer key so that rows keep their insertion order.
    QStringList cols = { QStringLiteral("rid INTEGER PRIMARY KEY AUTOINCREMENT") };
    for (const QString& c : t.baseColumns) {
        QString def = Db::quoted(c) + QStringLiteral(" TEXT");
        if (t.name == QLatin1String("UserIcinfo") && c == QStringLiteral("注销"))
            def += QStringLiteral(" DEFAULT '1'"); // new owners are active
        cols << def;
    }
    for (const ColumnDef& c : t.upgradeColumns)
        cols << Db::quoted(c.name) + QLatin1Char(' ') + c.type;
    return QStringLiteral("CREATE TABLE ") + Db::quoted(t.name) + QStringLiteral(" (")
        + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool createTables(QString* error)
{
    QSqlDatabase db = Db::connection();
    if (!db.transaction())
        return fail(error, QStringLiteral("无法创建数据库"), db.lastError());
    QSqlQuery q(db);
    bool ok = true;
    for (const TableDef& t : schemaTables())
        ok = ok && exec(q, createTableSql(t), error);
    int n = 0;
    for (const auto& idx : kUniqueIndexes) {
        QStringList cols;
        for (const QString& c : idx.second)
            cols << Db::quoted(c);
        ok = ok
            && exec(q,
                QStringLiteral("CREATE UNIQUE INDEX ") + Db::quoted(QStringLiteral("uniq_%1").arg(++n))
                    + QStringLiteral(" ON ") + Db::quoted(idx.first) + QStringLiteral(" (")
                    + cols.join(QStringLiteral(", ")) + QLatin1Char(')'),
                error);
    }
    if (ok) {
        QStringList names, marks;
        for (const auto& kv : kConfigDefaults) {
            names << Db::quoted(kv.first);
            marks << QStringLiteral("?");
        }
        ok = q.prepare(QStringLiteral("INSERT INTO config (") + names.join(QLatin1Char(','))
            + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        for (const auto& kv : kConfigDefaults)
            q.addBindValue(kv.second.isNull() ? QStringLiteral("") : kv.second);
        ok = ok && q.exec();
        if (!ok && error && error->isEmpty())
            fail(error, QStringLiteral("无法写入默认配置"), q.lastError());
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit() || fail(error, QStringLiteral("无法创建数据库"), db.lastError());
}

bool hasTables()
{
    QSqlQuery q(Db::connection());
    return q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")) && q.next()
        && q.value(0).toInt() > 0;
}

} // namespace

QString Db::quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QSqlDatabase Db::connection()
{
    return QSqlDatabase::database(kConnection, false);
}

bool Db::isOpen()
{
    return QSqlDatabase::contains(kConnection) && connection().isOpen();
}

void Db::close()
{
    if (!QSqlDatabase::contains(kConnection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

bool Db::open(const QString& path, QString* error)
{
    close();
    const bool existed = QFileInfo::exists(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    if (!db.open())
        return fail(error, QStringLiteral("无法打开数据库文件 %1").arg(path), db.lastError());
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return fail(error, QStringLiteral("%1 不是本系统的数据库文件").arg(path), probe.lastError());
    if (!existed)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A write-ahead log makes a commit one flush of the log instead of a journal file written,
    // flushed and removed: issuing a card commits twice (its storage addresses and its record).
    // Every commit is still flushed before it returns.
    probe.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    probe.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    if (!hasTables())
        return createTables(error);
    return true;
}

QStringList Db::tableNames()
{
    QStringList out;
    QSqlQuery q(connection());
    if (q.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY rowid")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QStringList Db::columnNames(const QString& table)
{
    QStringList out;
    QSqlQuery q(connection());
    if (q.exec(QStringLiteral("PRAGMA table_info(") + quoted(table) + QLatin1Char(')')))
        while (q.next())
            out << q.value(1).toString();
    return out;
}

namespace {

// The statements of one table, in upgrade order, for the columns not present.
QStringList missingColumnStatements(const TableDef& t, const QStringList& present, QStringList* sql)
{
    QStringList statements;
    for (const ColumnDef& c : t.upgradeColumns) {
        if (present.contains(c.name, Qt::CaseSensitive))
            continue;
        statements << QStringLiteral("alter table %1 add %2 %3").arg(t.upgradeName, c.name, c.type);
        if (sql)
            *sql << QStringLiteral("alter table %1 add %2 %3")
                        .arg(Db::quoted(t.upgradeName), Db::quoted(c.name), c.type);
    }
    return statements;
}

} // namespace

QStringList Db::upgradeStatements()
{
    QStringList out;
    for (const TableDef& t : schemaTables())
        out << missingColumnStatements(t, {}, nullptr);
    return out;
}

bool Db::upgradeSchema(QStringList* executed, QString* error)
{
    QSqlQuery q(connection());
    for (const TableDef& t : schemaTables()) {
        if (t.upgradeColumns.isEmpty())
            continue;
        QStringList sql;
        const QStringList statements = missingColumnStatements(t, columnNames(t.name), &sql);
        for (int i = 0; i < statements.size(); ++i) {
            // The statement is run with its names quoted: one column name starts with a digit.
            if (!q.exec(sql.at(i)))
                return fail(
                    error, QStringLiteral("数据库升级失败（%1）").arg(statements.at(i)), q.lastError());
            if (executed)
                *executed << statements.at(i);
        }
    }
    return true;
}
