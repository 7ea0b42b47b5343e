#include "db/Database.h"

#include "db/Schema.h"
#include "db/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

const QString kConnection = QStringLiteral("liftcard");

// How long a statement waits for another program's lock before it reports the lock.
const QString kBusyTimeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");

// SQLite's primary result codes that have a cause of their own for the operator.
enum SqliteCode { Busy = 5, Locked = 6, Corrupt = 11, NotADatabase = 26 };

// Columns that identify a row. The index names are part of the stored format.
const QList<QPair<QString, QStringList>> kUniqueIndexes = {
    { QStringLiteral("controlinfo"), { QStringLiteral("ControlNo") } },
    { QStringLiteral("UserIcinfo"), { QStringLiteral("卡号") } },
    { QStringLiteral("wuyecard"), { QStringLiteral("卡号") } },
    { QStringLiteral("login"), { QStringLiteral("用户名") } },
    { QStringLiteral("用户发卡"), { QStringLiteral("控制器号"), QStringLiteral("卡ID") } },
    { QStringLiteral("用户发卡"), { QStringLiteral("控制器号"), QStringLiteral("存储地址") } },
};

QString indexName(int i)
{
    return QStringLiteral("uniq_%1").arg(i + 1);
}

// Indexes that only make reading faster (the keys of the issue list come from the narrow
// index of the card numbers instead of the whole table). A file without them works, so they
// are added where missing without a word.
const QList<QPair<QString, QStringList>> kLookupIndexes = {
    { QStringLiteral("CardRecord"), { QStringLiteral("卡号") } },
};

QString lookupIndexName(int i)
{
    return QStringLiteral("idx_%1").arg(i + 1);
}

QString createIndexSql(const char* kind, const QString& name, const QPair<QString, QStringList>& index)
{
    QStringList cols;
    for (const QString& c : index.second)
        cols << Db::quoted(c);
    return QStringLiteral("CREATE %1 ").arg(QLatin1String(kind)) + Db::quoted(name) + QStringLiteral(" ON ")
        + Db::quoted(index.first) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString createIndexSql(int i)
{
    return createIndexSql("UNIQUE INDEX", indexName(i), kUniqueIndexes.at(i));
}

QString createLookupIndexSql(int i)
{
    return createIndexSql("INDEX IF NOT EXISTS", lookupIndexName(i), kLookupIndexes.at(i));
}

bool fail(QString* error, const QString& what, const QSqlError& e)
{
    if (error)
        *error = what + QStringLiteral("：") + Db::errorText(e);
    return false;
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
    const QString what = QStringLiteral("无法创建数据库");
    return Db::inTransaction(what, error, [&] {
        QSqlQuery q(Db::connection());
        bool ok = true;
        for (const TableDef& t : schemaTables())
            ok = ok && Db::run(q, createTableSql(t), {}, what, error);
        for (int i = 0; ok && i < kUniqueIndexes.size(); ++i)
            ok = Db::run(q, createIndexSql(i), {}, what, error);
        for (int i = 0; ok && i < kLookupIndexes.size(); ++i)
            ok = Db::run(q, createLookupIndexSql(i), {}, what, error);
        return ok && insertDefaultConfigRow(error);
    });
}

// The number of tables; -1 with *error when the file cannot be read.
int tableCount(QString* error)
{
    QSqlQuery q(Db::connection());
    if (!Db::run(q, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'"), {},
            QStringLiteral("无法读取数据库"), error)
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

// SQLite reads a double-quoted name that matches no column as a text constant; with every
// identifier quoted, a column missing from a damaged file would then read as its own name.
// Turned off, a missing column is the error it is.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void refuseQuotedTexts(const QSqlDatabase& db)
{
    sqlite3* connection = sqliteHandle(db);
    if (!connection)
        return;
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

bool openFile(const QString& path, bool mayCreate, QString* error)
{
    Db::close();
    const bool existed = QFileInfo::exists(path);
    if (!mayCreate && !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("数据库文件不存在：") + path;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    db.setConnectOptions(kBusyTimeout);
    bool ok = db.open() || fail(error, QStringLiteral("无法打开数据库文件 %1").arg(path), db.lastError());
    if (ok)
        refuseQuotedTexts(db);
    if (ok && !existed)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSqlQuery probe(db);
    if (ok && !probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const int code = probe.lastError().nativeErrorCode().toInt() & 0xff;
        if (code == NotADatabase && error)
            *error = QStringLiteral("%1 不是本系统的数据库文件").arg(path);
        else
            fail(error, QStringLiteral("无法打开数据库文件 %1").arg(path), probe.lastError());
        ok = false;
    }
    if (ok) {
        // A write-ahead log makes a commit one flush of the log instead of a journal file
        // written, flushed and removed: issuing a card commits twice (its storage addresses and
        // its record). Every commit is still flushed before it returns.
        probe.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        probe.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    probe.finish();
    if (ok) {
        const int tables = tableCount(error);
        ok = tables > 0 || (tables == 0 && createTables(error));
    }
    if (!ok) {
        Db::close();
        if (error && !error->contains(path))
            *error = path + QStringLiteral("：") + *error; // every message names the file
    }
    return ok;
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
    return openFile(path, true, error);
}

bool Db::openExisting(const QString& path, QString* error)
{
    return openFile(path, false, error);
}

QString Db::errorText(const QSqlError& e)
{
    const int code = e.nativeErrorCode().toInt() & 0xff;
    if (code == Busy || code == Locked)
        return QStringLiteral("数据库正被其他程序使用");
    if (code == NotADatabase)
        return QStringLiteral("不是本系统的数据库文件");
    if (code == Corrupt)
        return QStringLiteral("数据库文件已损坏");
    const QString text = e.databaseText();
    static const QRegularExpression table(QStringLiteral("no such table: (\\S+)"));
    static const QRegularExpression column(QStringLiteral("(?:no such column: |has no column named )(\\S+)"));
    QRegularExpressionMatch m = table.match(text);
    if (m.hasMatch())
        return QStringLiteral("数据库缺少表“%1”").arg(m.captured(1));
    m = column.match(text);
    if (m.hasMatch())
        return QStringLiteral("数据库缺少列“%1”").arg(m.captured(1));
    return e.text();
}

bool Db::run(
    QSqlQuery& q, const QString& sql, const QVariantList& values, const QString& what, QString* error)
{
    // A statement that cannot be prepared names its cause here, before any value is bound.
    if (!q.prepare(sql))
        return fail(error, what, q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec() || fail(error, what, q.lastError());
}

bool Db::readKeys(const QString& sql, const QVariantList& values, QVector<qint64>& keys, const QString& what,
    QString* error)
{
    // Straight through SQLite: a hundred thousand keys are read without a QVariant each.
    sqlite3* connection = sqliteHandle(Db::connection());
    if (!connection)
        return fail(error, what, QSqlError(QString(), QStringLiteral("数据库未打开")));
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &statement, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i)
        rc = sqlite3_bind_text(
            statement, i + 1, values.at(i).toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    QVector<qint64> found;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            found.append(sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return fail(error, what,
            QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(connection)), QSqlError::StatementError,
                QString::number(sqlite3_extended_errcode(connection))));
    keys.swap(found);
    return true;
}

bool Db::selectByKeys(const QString& table, const QString& columns, const QVector<qint64>& keys,
    const std::function<void(const QSqlQuery&)>& read, const QString& what, QString* error)
{
    constexpr int kChunk = 500; // SQLite bounds the values of one statement
    for (int first = 0; first < keys.size(); first += kChunk) {
        const int count = std::min(kChunk, int(keys.size()) - first);
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        const QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + quoted(table)
            + QStringLiteral(" WHERE rid IN (")
            + QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        if (!run(q, sql, QVariantList(keys.cbegin() + first, keys.cbegin() + first + count), what, error))
            return false;
        while (q.next())
            read(q);
    }
    return true;
}

bool Db::begin(const QString& what, QString* error)
{
    QSqlDatabase db = connection();
    return db.transaction() || fail(error, what, db.lastError());
}

bool Db::inTransaction(const QString& what, QString* error, const std::function<bool()>& work)
{
    if (!begin(what, error))
        return false;
    QSqlDatabase db = connection();
    if (work() && (db.commit() || fail(error, what, db.lastError())))
        return true;
    db.rollback(); // a commit that failed leaves the transaction open
    return false;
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

QString upgradeStatement(const TableDef& t, const ColumnDef& c)
{
    return QStringLiteral("alter table %1 add %2 %3").arg(t.upgradeName, c.name, c.type);
}

bool containsName(const QStringList& names, const QString& name)
{
    // SQLite compares table and column names without regard to case.
    return names.contains(name, Qt::CaseInsensitive);
}

// The columns of one table that exists: base columns missing from a damaged file, then the
// upgrade columns in upgrade order.
void checkColumns(const TableDef& t, QSqlQuery& q, Db::SchemaReport& report)
{
    const QStringList present = Db::columnNames(t.name);
    if (!present.contains(QStringLiteral("rid")))
        report.failures << QStringLiteral("表“%1”缺少整数键列 rid，无法修复").arg(t.name);
    const QString what = QStringLiteral("无法为表“%1”添加列“%2”");
    QString error;
    for (const QString& c : t.baseColumns) {
        if (containsName(present, c))
            continue;
        if (Db::run(q,
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(Db::quoted(t.name), Db::quoted(c)),
                {}, what.arg(t.name, c), &error))
            report.mended << QStringLiteral("已为表“%1”补建缺失的列“%2”").arg(t.name, c);
        else
            report.failures << error;
    }
    for (const ColumnDef& c : t.upgradeColumns) {
        if (containsName(present, c.name))
            continue;
        // The statement is run with its names quoted: one column name starts with a digit.
        const QString sql = QStringLiteral("alter table %1 add %2 %3")
                                .arg(Db::quoted(t.upgradeName), Db::quoted(c.name), c.type);
        if (Db::run(q, sql, {}, QStringLiteral("数据库升级失败（%1）").arg(upgradeStatement(t, c)), &error))
            report.executed << upgradeStatement(t, c);
        else
            report.failures << error;
    }
}

void checkIndexes(QSqlQuery& q, Db::SchemaReport& report)
{
    QString error;
    if (!Db::run(q, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'"), {},
            QStringLiteral("无法读取数据库的索引"), &error)) {
        report.failures << error;
        return;
    }
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    for (int i = 0; i < kUniqueIndexes.size(); ++i) {
        if (containsName(present, indexName(i)))
            continue;
        const QString columns = kUniqueIndexes.at(i).second.join(QStringLiteral("、"));
        if (Db::run(q, createIndexSql(i), {},
                QStringLiteral("无法为表“%1”的“%2”建立唯一索引").arg(kUniqueIndexes.at(i).first, columns),
                &error))
            report.mended
                << QStringLiteral("已为表“%1”的“%2”重建唯一索引").arg(kUniqueIndexes.at(i).first, columns);
        else
            report.failures << error;
    }
    for (int i = 0; i < kLookupIndexes.size(); ++i)
        if (!containsName(present, lookupIndexName(i)))
            Db::run(q, createLookupIndexSql(i), {}, QString()); // without it the lists only read slower
}

void checkConfigRow(QSqlQuery& q, Db::SchemaReport& report)
{
    QString error;
    if (!Db::run(
            q, QStringLiteral("SELECT count(*) FROM config"), {}, QStringLiteral("无法读取本地配置"), &error)
        || !q.next()) {
        report.failures << error;
        return;
    }
    if (q.value(0).toInt() > 0)
        return;
    if (insertDefaultConfigRow(&error))
        report.mended << QStringLiteral("已按默认值重建本地配置记录");
    else
        report.failures << error;
}

} // namespace

QStringList Db::upgradeStatements()
{
    QStringList out;
    for (const TableDef& t : schemaTables())
        for (const ColumnDef& c : t.upgradeColumns)
            out << upgradeStatement(t, c);
    return out;
}

Db::SchemaReport Db::checkSchema()
{
    SchemaReport report;
    QSqlQuery q(connection());
    QString error;
    if (!run(q, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"), {},
            QStringLiteral("无法读取数据库"), &error)) {
        report.failures << error;
        return report;
    }
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    for (const TableDef& t : schemaTables()) {
        if (containsName(tables, t.name)) {
            checkColumns(t, q, report);
        } else if (run(q, createTableSql(t), {}, QStringLiteral("无法重建表“%1”").arg(t.name), &error)) {
            report.mended << QStringLiteral("已重建缺失的表“%1”").arg(t.name);
        } else {
            report.failures << error;
        }
    }
    checkIndexes(q, report);
    checkConfigRow(q, report);
    return report;
}

bool Db::upgradeSchema(QStringList* executed, QString* error)
{
    const SchemaReport report = checkSchema();
    if (executed)
        *executed << report.executed;
    if (error)
        *error = report.failures.join(QLatin1Char('\n'));
    return report.ok();
}
