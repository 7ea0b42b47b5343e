#include "db/Database.h"

#include "db/Engine.h"
#include "db/Schema.h"
#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace {

const QString& kConnection = Db::Engine::kConnectionName;

// How long a statement waits for another program's lock before it reports the lock.
const QString kBusyTimeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");

bool fail(QString* error, const QString& what, const QSqlError& e)
{
    if (error)
        *error = what + QStringLiteral("：") + Db::errorText(e);
    return false;
}

bool createTables(QString* error)
{
    const QString what = QStringLiteral("无法创建数据库");
    return Db::inTransaction(what, error, [&] {
        QSqlQuery q(Db::connection());
        bool ok = true;
        for (const TableDef& t : schemaTables())
            ok = ok && Db::run(q, createTableSql(t), {}, what, error);
        for (const IndexDef& index : schemaIndexes())
            ok = ok && Db::run(q, createIndexSql(index), {}, what, error);
        for (const QString& sql : Db::Engine::changeNotificationSql(schemaTableNames()))
            ok = ok && Db::run(q, sql, {}, what, error);
        return ok && insertDefaultConfigRow(error);
    });
}

// The number of tables; -1 with *error when the file cannot be read.
int tableCount(QString* error)
{
    QSqlQuery q(Db::connection());
    if (!Db::run(q, Db::Engine::tableListSql(), {}, QStringLiteral("无法读取数据库"), error))
        return -1;
    int count = 0;
    while (q.next())
        ++count;
    return count;
}

// SQLite reads a double-quoted name that matches no column as a text constant; with every
// identifier quoted, a column missing from a damaged file would then read as its own name.
// Turned off, a missing column is the error it is.
void refuseQuotedTexts(const QSqlDatabase& db)
{
    sqlite3* connection = sqliteHandle(db);
    if (!connection)
        return;
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

const QString kOpenFailed = QStringLiteral("无法打开数据库文件 %1");

bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString emptyFileText(const QString& path)
{
    return QStringLiteral("%1 是空的，不是卡数据库；新建数据库请运行 liftcard-cli db init").arg(path);
}

// Only "db init" and the window's first start make a database: every other command is refused
// a missing file, and a file of no bytes, which SQLite would take for a new database.
bool existsWithContent(const QString& path, QString* error)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return refuse(error, QStringLiteral("数据库文件不存在：") + path);
    return file.size() > 0 || refuse(error, emptyFileText(path));
}

// Opens the connection and reads the file's header. Its handles are gone when it returns, so
// that a failed open can remove the connection without a word from Qt.
bool connect(const QString& path, QString* error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    db.setConnectOptions(kBusyTimeout);
    if (!db.open())
        return fail(error, kOpenFailed.arg(path), db.lastError());
    refuseQuotedTexts(db);
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const int code = probe.lastError().nativeErrorCode().toInt() & 0xff;
        if (code == SQLITE_NOTADB)
            return refuse(error, QStringLiteral("%1 不是本系统的数据库文件").arg(path));
        if (code == SQLITE_CORRUPT) // the list of tables itself
            return refuse(error, Db::damagedFileText(path));
        return fail(error, kOpenFailed.arg(path), probe.lastError());
    }
    // A write-ahead log makes a commit one flush of the log instead of a journal file written,
    // flushed and removed: issuing a card commits twice (its storage addresses and its record).
    // Every commit is still flushed before it returns.
    probe.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    probe.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return true;
}

// A server database is made by its administrator; "db init" and the window's first start
// create the tables in an empty one, every other command refuses it.
bool openServer(const QString& url, bool mayCreate, QString* error)
{
    Db::Engine::ServerAddress address;
    if (!Db::Engine::parseServerUrl(url, &address, error))
        return false;
    bool ok = Db::Engine::openServer(kConnection, address, error);
    if (ok) {
        const int tables = tableCount(error);
        if (tables == 0)
            ok = mayCreate
                ? createTables(error)
                : refuse(error,
                    QStringLiteral("数据库 %1 是空的，不是卡数据库；新建数据库请运行 liftcard-cli db init")
                        .arg(url));
        else
            ok = tables > 0;
    }
    if (!ok)
        Db::close();
    return ok;
}

bool openFile(const QString& path, bool mayCreate, QString* error)
{
    Db::close();
    if (Db::isServerLocation(path))
        return openServer(path, mayCreate, error);
    const bool existed = QFileInfo::exists(path);
    if (!mayCreate && !existsWithContent(path, error))
        return false;
    bool ok = connect(path, error);
    if (ok && !existed)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (ok) {
        const int tables = tableCount(error);
        if (tables == 0)
            ok = mayCreate ? createTables(error) : refuse(error, emptyFileText(path));
        else
            ok = tables > 0;
    }
    if (!ok) {
        Db::close();
        if (error && !error->contains(path))
            *error = path + QStringLiteral("：") + *error; // every message names the file
    }
    return ok;
}

} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString Db::quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

namespace {

// How many transactions of inTransaction are open on the connection: a step that keeps its
// own transaction (the flags of a blacklist card) also runs inside the card journal's, where it
// becomes a savepoint that lands or is undone with the rest.
int transactionDepth = 0;

} // namespace

QSqlDatabase Db::connection()
{
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    // A server that went away and came back: the next action outside a transaction connects
    // again, once; when that fails its statements report the lost connection.
    if (transactionDepth == 0 && Engine::connectionLost(db))
        Engine::reconnect(db, nullptr);
    return db;
}

QSqlDatabase Db::openConnection(const QString& location, const QString& name, QString* error)
{
    if (isServerLocation(location)) {
        Engine::ServerAddress address;
        if (Engine::parseServerUrl(location, &address, error) && Engine::openServer(name, address, error))
            return QSqlDatabase::database(name, false);
        return QSqlDatabase();
    }
    if (!existsWithContent(location, error))
        return QSqlDatabase();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(location);
    db.setConnectOptions(kBusyTimeout);
    if (!db.open()) {
        fail(error, kOpenFailed.arg(location), db.lastError());
        return QSqlDatabase();
    }
    refuseQuotedTexts(db);
    return db;
}

void Db::closeConnection(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

QString Db::configuredLocation()
{
    const QString ini = QStringLiteral("liftcard.ini");
    if (QFileInfo::exists(ini)) {
        const QString url
            = QSettings(ini, QSettings::IniFormat).value(QStringLiteral("database/url")).toString();
        if (!url.trimmed().isEmpty())
            return url.trimmed();
    }
    return QStringLiteral("CardDbase.db");
}

bool Db::isServerLocation(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://"))
        || location.startsWith(QLatin1String("postgres://"));
}

QString Db::folder()
{
    if (!isOpen() || Engine::onServer())
        return QDir::currentPath();
    return QFileInfo(filePath()).absolutePath();
}

QString Db::locationText()
{
    const QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    if (!Engine::onServer())
        return db.databaseName();
    const QString host = db.hostName().isEmpty() ? QStringLiteral("localhost") : db.hostName();
    const QString port = db.port() > 0 ? QLatin1Char(':') + QString::number(db.port()) : QString();
    return QStringLiteral("服务器 %1%2，数据库 %3").arg(host, port, db.databaseName());
}

QString Db::changeChannel(const QString& table)
{
    return QStringLiteral("liftcard_") + table;
}

QString Db::changeStamp()
{
    if (!isOpen() || Engine::onServer())
        return QString();
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("SELECT total_changes(), data_version FROM pragma_data_version")) || !q.next())
        return QString();
    return q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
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

QString Db::damagedFileText(const QString& path)
{
    return QStringLiteral("数据库文件已损坏：%1，请从备份恢复").arg(path);
}

namespace {

// SQLite's extended result code of a failure and its message.
struct SqliteCause {
    int code = SQLITE_OK;
    QString message;
};

// Qt's own texts carry no code: "Parameter count mismatch" and "No query Unable to fetch row"
// follow a statement that could not be prepared, "Unable to begin transaction" a BEGIN that
// failed. The connection still holds SQLite's cause until its next call.
SqliteCause causeOf(const QSqlError& e)
{
    bool numeric = false;
    const int code = e.nativeErrorCode().toInt(&numeric);
    if (numeric)
        return { code, e.databaseText() };
    sqlite3* connection = sqliteHandle(Db::connection());
    const int last = connection ? sqlite3_extended_errcode(connection) : SQLITE_OK;
    if (last == SQLITE_OK || last == SQLITE_ROW || last == SQLITE_DONE)
        return {};
    return { last, QString::fromUtf8(sqlite3_errmsg(connection)) };
}

// What SQLite says only in its message: a table or column the file lacks, a value that a
// unique index refuses. Anything else is a statement the program got wrong.
QString messageText(const SqliteCause& cause)
{
    static const QRegularExpression table(QStringLiteral("no such table: (\\S+)"));
    static const QRegularExpression column(QStringLiteral("(?:no such column: |has no column named )(\\S+)"));
    static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: (.+)"));
    static const QRegularExpression tablePrefix(QStringLiteral("[^ ,]+\\."));
    QRegularExpressionMatch m = table.match(cause.message);
    if (m.hasMatch())
        return QStringLiteral("数据库缺少表“%1”").arg(m.captured(1));
    m = column.match(cause.message);
    if (m.hasMatch())
        return QStringLiteral("数据库缺少列“%1”").arg(m.captured(1));
    m = unique.match(cause.message);
    if (m.hasMatch()) // "UNIQUE constraint failed: t.a, t.b"
        return QStringLiteral("“%1”有重复的值")
            .arg(m.captured(1).remove(tablePrefix).replace(QStringLiteral(", "), QStringLiteral("、")));
    if (cause.message.isEmpty())
        return QStringLiteral("数据库语句无法执行");
    return QStringLiteral("数据库语句出错（%1）").arg(cause.message);
}

} // namespace

QString Db::errorText(const QSqlError& e)
{
    if (Engine::onServer()) {
        const QString text = Engine::serverErrorText(e);
        if (!text.isEmpty())
            return text;
        const QString message = Engine::serverMessage(e);
        return message.isEmpty() ? QStringLiteral("数据库语句无法执行")
                                 : QStringLiteral("数据库语句出错（%1）").arg(message);
    }
    const SqliteCause cause = causeOf(e);
    switch (cause.code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被其他程序锁定，请稍后重试");
    case SQLITE_IOERR:
        return QStringLiteral("磁盘读写错误");
    case SQLITE_FULL:
        return QStringLiteral("数据库已满或磁盘空间不足");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_NOTADB:
        return QStringLiteral("不是本系统的数据库文件");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件是只读的，不能写入");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有访问数据库文件的权限");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    default:
        break;
    }
    if (cause.code == SQLITE_OK && !isOpen())
        return QStringLiteral("数据库未打开");
    return messageText(cause);
}

namespace {

// A statement without values runs as it is: a server prepares only statements that read or
// change rows, not those that make tables. One with values is prepared, and a statement that
// cannot be prepared names its cause before any value is bound.
bool runOnce(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    if (values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

bool Db::run(
    QSqlQuery& q, const QString& sql, const QVariantList& values, const QString& what, QString* error)
{
    if (runOnce(q, sql, values))
        return true;
    // A statement outside a transaction that met a lost server connection is tried once more
    // on a new one: a server restarted since the last action is no error.
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    if (transactionDepth > 0 || !Engine::connectionLost(db, q.lastError()))
        return fail(error, what, q.lastError());
    QString lost;
    if (!Engine::reconnect(db, &lost))
        return refuse(error, what + QStringLiteral("：") + lost);
    return runOnce(q, sql, values) || fail(error, what, q.lastError());
}

QString Db::lowestFreeNumberSql(const QString& table, const QString& column)
{
    // The first value when it is free, else the first taken number from it on whose next
    // number is free: the walk over the index stops at the first gap.
    const QString t = quoted(table);
    const QString a = numberExpression(column, QStringLiteral("a"));
    return QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?) THEN ? ELSE "
                          "(SELECT %3 + 1 FROM %1 a WHERE %3 >= ? AND %3 < ? AND NOT EXISTS "
                          "(SELECT 1 FROM %1 b WHERE %4 = %3 + 1) ORDER BY %3 LIMIT 1) END")
        .arg(t, numberExpression(column), a, numberExpression(column, QStringLiteral("b")));
}

bool Db::lowestFreeNumber(const QString& table, const QString& column, int first, int last, int* number,
    const QString& what, QString* error)
{
    *number = 0;
    if (first > last)
        return true;
    QSqlQuery q(connection());
    if (!run(q, lowestFreeNumberSql(table, column), { first, first, first, last }, what, error))
        return false;
    if (q.next())
        *number = q.value(0).toInt();
    return true;
}

bool Db::largestNumber(
    const QString& table, const QString& column, int* number, const QString& what, QString* error)
{
    QSqlQuery q(connection());
    if (!run(q, QStringLiteral("SELECT MAX(%1) FROM %2").arg(numberExpression(column), quoted(table)), {},
            what, error))
        return false;
    // A text beyond the integers' range is no number an owner or card can have.
    *number = q.next() ? int(std::clamp<qint64>(q.value(0).toLongLong(), 0, INT_MAX)) : 0;
    return true;
}

bool Db::readKeys(const QString& sql, const QVariantList& values, QVector<qint64>& keys, const QString& what,
    QString* error)
{
    if (Engine::onServer()) {
        QSqlQuery q(Db::connection());
        q.setForwardOnly(true);
        QVariantList texts;
        for (const QVariant& v : values)
            texts << v.toString();
        if (!run(q, sql, texts, what, error))
            return false;
        QVector<qint64> found;
        while (q.next())
            found.append(q.value(0).toLongLong());
        keys.swap(found);
        return true;
    }
    // Straight through SQLite: a hundred thousand keys are read without a QVariant each.
    sqlite3* connection = sqliteHandle(Db::connection());
    if (!connection)
        return refuse(error, what + QStringLiteral("：数据库未打开"));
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

namespace {

bool inSavepoint(const QString& what, QString* error, const std::function<bool()>& work)
{
    const QString name = QStringLiteral("step%1").arg(transactionDepth);
    QSqlQuery q(Db::connection());
    if (!Db::run(q, QStringLiteral("SAVEPOINT ") + name, {}, what, error))
        return false;
    ++transactionDepth;
    const bool done = work();
    --transactionDepth;
    if (done && Db::run(q, QStringLiteral("RELEASE SAVEPOINT ") + name, {}, what, error))
        return true;
    q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
    return false;
}

} // namespace

bool Db::inTransaction(const QString& what, QString* error, const std::function<bool()>& work)
{
    if (transactionDepth > 0)
        return inSavepoint(what, error, work);
    if (!begin(what, error))
        return false;
    QSqlDatabase db = connection();
    ++transactionDepth;
    const bool done = work();
    --transactionDepth;
    if (done && (db.commit() || fail(error, what, db.lastError())))
        return true;
    db.rollback(); // a commit that failed leaves the transaction open
    return false;
}

QStringList Db::tableNames()
{
    QStringList out;
    QSqlQuery q(connection());
    if (q.exec(Engine::tableListSql()))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QStringList Db::columnNames(const QString& table)
{
    QStringList out;
    QSqlQuery q(connection());
    if (run(q, Engine::columnListSql(), { Engine::columnListValue(table) }, QString()))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QString Db::filePath()
{
    return connection().databaseName();
}
