/*
 * Supplies each engine-specific piece of the card database, choosing between a PostgreSQL
 * connection (driver QPSQL) and an SQLite file. For the server it parses the URL, opens the
 * connection with timeouts, detects a lost connection from the libpq handle and SQLSTATE codes,
 * and reopens it. It also turns the server's error codes into the operator's texts. For either
 * engine it gives the catalogue and schema statements, which are empty or the SQLite form on a
 * file. The channel list filled by rememberChannel is the state shared across calls, and reconnect
 * replays it. Functions without a connection argument judge the program's connection through
 * onServer().
 */
#include "db/Engine.h"

#include "db/Database.h"
#include "db/Schema.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUrl>

#include <libpq-fe.h>

namespace {

// A connection counts as a server connection by this driver name alone, in onServer and
// serverHandle.
const QString kServerDriver = QStringLiteral("QPSQL");

// No action waits longer than 5 s for a server: the connection is given up after 5 s, a
// statement (a lock held by another workstation included) is cancelled after 5 s, and data
// the server does not acknowledge within 5 s ends the connection.
const QString kServerOptions
    = QStringLiteral("connect_timeout=5;tcp_user_timeout=5000;"
                     "application_name=liftcard;"
                     "options='-c statement_timeout=5000 -c client_min_messages=warning'");

// One list for the whole process: reconnect subscribes every name in it on whichever connection it
// reopens.
QStringList& channels()
{
    static QStringList subscribed;
    return subscribed;
}

// Gives the libpq connection only for a valid QPSQL connection whose driver handle holds a PGconn
// pointer, and nullptr otherwise, so an SQLite connection never counts as lost.
PGconn* serverHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || db.driverName() != kServerDriver)
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the structure behind the typedef.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    // The variant stores the pointer itself; constData points at that stored pointer, which is
    // dereferenced here.
    return *static_cast<PGconn* const*>(handle.constData());
}

// The first line of the server's or the client library's message, without its severity.
QString causeOf(const QString& message)
{
    static const QRegularExpression severity(QStringLiteral("^(FATAL|ERROR|PANIC):\\s+"));
    // Example: "ERROR:  relation \"x\" does not exist\nLINE 1: ..." keeps the first line, and the
    // severity is then removed, leaving "relation \"x\" does not exist". An empty message gives
    // the fixed disconnection text.
    QString line = message.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    line.remove(severity);
    return line.isEmpty() ? QStringLiteral("连接已断开") : line;
}

QString unreachable(const QString& cause)
{
    return QStringLiteral("无法连接数据库服务器：") + causeOf(cause);
}

} // namespace

QSqlDatabase Db::Engine::mainConnection()
{
    return QSqlDatabase::database(kConnectionName, false);
}

bool Db::Engine::onServer(const QSqlDatabase& db)
{
    return db.driverName() == kServerDriver;
}

bool Db::Engine::parseServerUrl(const QString& url, ServerAddress* address, QString* error)
{
    const QUrl u(url, QUrl::StrictMode);
    const QString database = u.path().mid(1);
    QString problem;
    if (!u.isValid() || database.isEmpty() || database.contains(QLatin1Char('/')))
        problem = QStringLiteral("数据库地址有误：%1（应为 postgresql://用户@主机:端口/数据库）").arg(url);
    else if (!u.password().isEmpty())
        problem = QStringLiteral("数据库地址中不能含有密码，请把密码写入 ~/.pgpass 或环境变量 PGPASSWORD");
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    address->host = u.host();
    address->port = u.port();
    address->user = u.userName();
    address->database = database;
    return true;
}

bool Db::Engine::openServer(const QString& connectionName, const ServerAddress& address, QString* error)
{
    // Checked first, so a missing driver gets its own sentence rather than a failed open.
    if (!QSqlDatabase::isDriverAvailable(kServerDriver)) {
        if (error)
            *error = QStringLiteral(
                "无法连接数据库服务器：缺少 Qt 的 PostgreSQL 驱动（Debian 软件包 libqt6sql6-psql）");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(kServerDriver, connectionName);
    db.setHostName(address.host);
    if (address.port > 0)
        db.setPort(address.port);
    db.setUserName(address.user);
    db.setDatabaseName(address.database);
    db.setConnectOptions(kServerOptions);
    if (db.open())
        return true;
    if (error)
        *error = unreachable(db.lastError().databaseText() + db.lastError().driverText());
    return false;
}

bool Db::Engine::connectionLost(const QSqlDatabase& db, const QSqlError& error)
{
    PGconn* handle = serverHandle(db);
    if (!handle)
        return false;
    // The server says it ends the connection (shut down, restarted, the session ended) before
    // the client library finds the connection closed.
    const QString code = error.nativeErrorCode();
    // SQLSTATE class 08 is a connection exception. 57P01, 57P02 and 57P03 are admin shutdown,
    // crash shutdown and cannot connect now, which arrive while libpq may still report the
    // connection as good.
    return PQstatus(handle) == CONNECTION_BAD || code.startsWith(QLatin1String("08"))
        || code == QLatin1String("57P01") || code == QLatin1String("57P02") || code == QLatin1String("57P03");
}

bool Db::Engine::reconnect(QSqlDatabase& db, QString* error)
{
    // Closing first makes open start a new session. LISTEN subscriptions belong to a session, so
    // every remembered channel is subscribed again below.
    db.close();
    if (!db.open()) {
        if (error)
            *error = unreachable(db.lastError().databaseText() + db.lastError().driverText());
        return false;
    }
    for (const QString& channel : channels())
        db.driver()->subscribeToNotification(channel);
    return true;
}

void Db::Engine::rememberChannel(const QString& channel)
{
    // Duplicates are skipped, so each channel is subscribed once per reconnect.
    if (!channels().contains(channel))
        channels() << channel;
}

QString Db::Engine::serverMessage(const QSqlError& e)
{
    // Empty when the server sent no text, so callers can fall back to the driver's.
    return e.databaseText().trimmed().isEmpty() ? QString() : causeOf(e.databaseText());
}

QString Db::Engine::serverErrorText(const QSqlError& e)
{
    // A lost connection is tested before the codes, because the failed statement's own code would
    // otherwise be reported.
    if (connectionLost(mainConnection(), e))
        return unreachable(e.databaseText().isEmpty() ? e.driverText() : e.databaseText());
    const QString code = e.nativeErrorCode();
    const QString message = e.databaseText();
    // Example: 'duplicate key value violates unique constraint "idx_card"' captures idx_card. A
    // schema index of that name gives its columns joined with "、"; otherwise the constraint name
    // itself is shown.
    if (code == QLatin1String("23505")) { // unique_violation: name the index's columns
        static const QRegularExpression constraint(QStringLiteral("unique constraint \"([^\"]+)\""));
        const QString name = constraint.match(message).captured(1);
        for (const IndexDef& index : schemaIndexes())
            if (index.name == name)
                return QStringLiteral("“%1”有重复的值").arg(index.columns.join(QStringLiteral("、")));
        return QStringLiteral("“%1”有重复的值").arg(name);
    }
    if (code == QLatin1String("42P01")) {
        static const QRegularExpression relation(QStringLiteral("relation \"([^\"]+)\" does not exist"));
        return QStringLiteral("数据库缺少表“%1”").arg(relation.match(message).captured(1));
    }
    if (code == QLatin1String("42703")) {
        // Quotes are optional, so both 'column "no" does not exist' and 'column t.no does not
        // exist' yield the name before the space.
        static const QRegularExpression column(QStringLiteral("column \"?([^\" ]+)\"? "));
        return QStringLiteral("数据库缺少列“%1”").arg(column.match(message).captured(1));
    }
    // 57014 is query_canceled, raised by the 5000 ms statement_timeout set in kServerOptions.
    if (code == QLatin1String("57014"))
        return QStringLiteral("数据库服务器 5 秒内没有完成操作（可能被其他工作站锁定），请稍后重试");
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return QStringLiteral("数据库正被其他工作站修改，请稍后重试");
    if (code == QLatin1String("53100"))
        return QStringLiteral("数据库已满或磁盘空间不足");
    if (code == QLatin1String("42501") || code.startsWith(QLatin1String("28")))
        return QStringLiteral("没有访问数据库的权限");
    if (code == QLatin1String("25006"))
        return QStringLiteral("数据库是只读的，不能写入");
    // Empty for any other code, leaving the caller to word the error.
    return QString();
}

QString Db::Engine::keyColumnDefinition()
{
    // GENERATED BY DEFAULT lets a copy insert rows with their own rid values; keyAfterCopySql then
    // moves the generator past them.
    return onServer() ? QStringLiteral("rid BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                      : QStringLiteral("rid INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString Db::Engine::columnType(const QString& declared)
{
    // Only a leading width is replaced: on the server "VARCHAR(20) NOT NULL" becomes "TEXT NOT
    // NULL".
    static const QRegularExpression width(
        QStringLiteral("^varchar\\(\\d+\\)"), QRegularExpression::CaseInsensitiveOption);
    if (!onServer())
        return declared;
    QString type = declared;
    return type.replace(width, QStringLiteral("TEXT"));
}

QString Db::Engine::tableListSql(const QSqlDatabase& db)
{
    // Ordering by oid or rowid is what stands for creation order here.
    return onServer(db)
        ? QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE n.nspname = current_schema() AND c.relkind = 'r' ORDER BY c.oid")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                         "'sqlite_%' ORDER BY rowid");
}

QString Db::Engine::columnListSql(const QSqlDatabase& db)
{
    return onServer(db) ? QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) "
                                         "AND attnum > 0 AND NOT attisdropped ORDER BY attnum")
                        : QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid");
}

QString Db::Engine::columnListValue(const QString& table, const QSqlDatabase& db)
{
    return onServer(db) ? quoted(table) : table;
}

QString Db::Engine::longWorkSql(const QSqlDatabase& db)
{
    // SET LOCAL ends with the current transaction, so the 5 s limit returns by itself.
    return onServer(db) ? QStringLiteral("SET LOCAL statement_timeout = 0") : QString();
}

QString Db::Engine::indexListSql()
{
    return onServer() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                      : QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'");
}

QString Db::Engine::notifiedTablesSql()
{
    return onServer()
        ? QStringLiteral("SELECT c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                         "WHERE t.tgname = 'liftcard_changed'")
        : QString();
}

QStringList Db::Engine::changeNotificationSql(const QStringList& tables)
{
    if (!onServer() || tables.isEmpty())
        return {};
    // One function serves every table, notifying on channel "liftcard_" plus the table name. A
    // statement-level trigger sends one notification per statement, and PostgreSQL delivers it
    // only at commit.
    QStringList out { QStringLiteral(
        "CREATE OR REPLACE FUNCTION liftcard_changed() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN PERFORM pg_notify('liftcard_' || TG_TABLE_NAME, ''); RETURN NULL; END $$") };
    for (const QString& table : tables)
        out << QStringLiteral("CREATE OR REPLACE TRIGGER liftcard_changed AFTER INSERT OR UPDATE OR DELETE "
                              "ON %1 FOR EACH STATEMENT EXECUTE FUNCTION liftcard_changed()")
                   .arg(quoted(table));
    return out;
}

QString Db::Engine::keyAfterCopySql(const QString& table)
{
    if (!onServer())
        return QString();
    // The quoted identifier sits inside a string literal, so its single quotes are doubled. setval
    // with false makes the next key max+1, or 1 for an empty table.
    QString literal = quoted(table);
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(
        "SELECT setval(pg_get_serial_sequence('%1', 'rid'), coalesce(max(rid), 0) + 1, false) FROM %2")
        .arg(literal, quoted(table));
}
