// The check of a file against the schema, run by the window's start and "db upgrade": the
// file's integrity, the integer key of an older file's tables, then the tables, columns, indexes
// and the config row.

#include "cards/Clock.h"
#include "db/Backup.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Schema.h"
#include "db/Settings.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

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

// SQLite's own check of every page and row, and with Db::IntegrityCheck::Full of every index
// entry against its row, on the given connection; false when the file is damaged or cannot be
// checked, with the cause in *problem. On a file at the registers' limits (65535 owners with
// their storage slots, half a million issue records: 220 MB) the full check takes 1 s, the
// quick one 0.3 s (both 4 to 5 s when the file is not in the system's cache).
bool fileIsSound(const QSqlDatabase& db, Db::IntegrityCheck depth, bool* damaged, QString* problem)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool checked = q.exec(depth == Db::IntegrityCheck::Full ? QStringLiteral("PRAGMA integrity_check")
                                                            : QStringLiteral("PRAGMA quick_check"));
    bool clean = true;
    while (checked && q.next())
        clean = clean && q.value(0).toString() == QLatin1String("ok");
    checked = checked && !q.lastError().isValid();
    *damaged = false;
    if (!checked) {
        const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
        if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) {
            *problem = QStringLiteral("无法检查数据库文件：") + Db::errorText(q.lastError());
            return false;
        }
        clean = false; // the check itself ran into the damage
    }
    if (clean)
        return true;
    *damaged = true;
    *problem = Db::damagedFileText(db.databaseName());
    return false;
}

bool checkIntegrity(Db::IntegrityCheck depth, Db::SchemaReport& report)
{
    // A server keeps its own files sound.
    if (depth == Db::IntegrityCheck::Later || Db::Engine::onServer())
        return true;
    QString problem;
    if (fileIsSound(Db::connection(), depth, &report.damaged, &problem))
        return true;
    report.failures << problem;
    return false;
}

// The copy of the file before a rebuild: the file's own name + ".before-upgrade-" + the time,
// a number after it when a copy of that second exists.
QString copyName()
{
    const QString base = Db::filePath() + QStringLiteral(".before-upgrade-")
        + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// The definitions of a table's columns as they are to be after its rebuild: those the schema
// knows as the schema declares them, any other as the file declares it.
bool rebuiltColumns(const TableDef& t, QStringList& names, QStringList& definitions, QSqlQuery& q,
    const QString& what, QString* error)
{
    if (!Db::run(
            q, QStringLiteral("PRAGMA table_info(") + Db::quoted(t.name) + QLatin1Char(')'), {}, what, error))
        return false;
    while (q.next()) { // cid, name, type, notnull, dflt_value, pk
        const QString name = q.value(1).toString();
        QString type = columnType(t, name);
        if (type.isEmpty()) {
            type = q.value(2).toString();
            if (!q.value(4).isNull())
                type += QStringLiteral(" DEFAULT ") + q.value(4).toString();
        }
        names << Db::quoted(name);
        definitions << Db::quoted(name) + QLatin1Char(' ') + type;
    }
    return true;
}

// Rebuilds a table of an older file, which has no integer key, with the key: SQLite's own row
// number of such a table is the insertion order, and becomes the key. The schema's indexes of
// the table are made again; a unique index that the rows break fails the rebuild. *rows
// receives the number of rows.
bool rebuildWithKey(const TableDef& t, int* rows, QString* error)
{
    const QString what = QStringLiteral("无法为表“%1”重建整数键列 rid").arg(t.name);
    const QString rebuilt = t.name + QStringLiteral("_rebuilt");
    QSqlQuery q(Db::connection());
    QStringList names, definitions;
    if (!rebuiltColumns(t, names, definitions, q, what, error)
        || !Db::run(q, createTableSql(rebuilt, definitions), {}, what, error))
        return false;
    const QString columns = names.join(QStringLiteral(", "));
    if (!Db::run(q,
            QStringLiteral("INSERT INTO %1 (rid, %2) SELECT rowid, %2 FROM %3 ORDER BY rowid")
                .arg(Db::quoted(rebuilt), columns, Db::quoted(t.name)),
            {}, what, error))
        return false;
    *rows = q.numRowsAffected();
    bool ok = Db::run(q, QStringLiteral("DROP TABLE ") + Db::quoted(t.name), {}, what, error)
        && Db::run(q,
            QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Db::quoted(rebuilt), Db::quoted(t.name)), {},
            what, error);
    for (const IndexDef& index : schemaIndexes())
        if (ok && index.table.compare(t.name, Qt::CaseInsensitive) == 0)
            ok = Db::run(q, createIndexSql(index), {}, what, error);
    return ok;
}

// The tables of an older file that lack the integer key are rebuilt with it, after a copy of
// the file has been taken, all in one transaction. False when they could not be: the file is
// left as it was and nothing else is to be mended.
bool rebuildTablesWithoutKey(const QStringList& tables, Db::SchemaReport& report)
{
    QVector<TableDef> keyless;
    if (Db::Engine::onServer())
        return true; // a server database is made by this program: its tables have their key
    for (const TableDef& t : schemaTables())
        if (containsName(tables, t.name) && !containsName(Db::columnNames(t.name), QStringLiteral("rid")))
            keyless << t;
    if (keyless.isEmpty())
        return true;
    const QString copy = copyName();
    QString error;
    if (!Db::copyDatabaseFile(Db::filePath(), copy, &error)) {
        report.failures << error + QStringLiteral("，未重建缺少整数键列 rid 的表");
        return false;
    }
    report.mended << QStringLiteral("升级前的数据库已复制到 ") + copy;
    QStringList rebuilt;
    const bool ok = Db::inTransaction(QStringLiteral("无法为旧版的表重建整数键列 rid"), &error, [&] {
        for (const TableDef& t : keyless) {
            int rows = 0;
            if (!rebuildWithKey(t, &rows, &error))
                return false;
            rebuilt << QStringLiteral("已为表“%1”重建整数键列 rid（%2 行，次序不变）").arg(t.name).arg(rows);
        }
        return true;
    });
    if (!ok) {
        report.failures << error + QStringLiteral("，数据库未作改动");
        return false;
    }
    report.mended << rebuilt;
    return true;
}

// The columns of one table that exists: base columns missing from a damaged file, then the
// upgrade columns in upgrade order.
void checkColumns(const TableDef& t, QSqlQuery& q, Db::SchemaReport& report)
{
    const QStringList present = Db::columnNames(t.name);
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
        // The statement is run with its names quoted (one column name starts with a digit), and
        // with the table's own name, which a server compares case by case.
        const QString sql = QStringLiteral("alter table %1 add %2 %3")
                                .arg(Db::quoted(t.name), Db::quoted(c.name), Db::Engine::columnType(c.type));
        if (Db::run(q, sql, {}, QStringLiteral("数据库升级失败（%1）").arg(upgradeStatement(t, c)), &error))
            report.executed << upgradeStatement(t, c);
        else
            report.failures << error;
    }
}

void checkIndexes(QSqlQuery& q, Db::SchemaReport& report)
{
    QString error;
    if (!Db::run(q, Db::Engine::indexListSql(), {}, QStringLiteral("无法读取数据库的索引"), &error)) {
        report.failures << error;
        return;
    }
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    for (const IndexDef& index : schemaIndexes()) {
        if (containsName(present, index.name))
            continue;
        if (!index.unique) {
            Db::run(q, createIndexSql(index), {}, QString()); // without it the lists only read slower
            continue;
        }
        const QString columns = index.columns.join(QStringLiteral("、"));
        if (Db::run(q, createIndexSql(index), {},
                QStringLiteral("无法为表“%1”的“%2”建立唯一索引").arg(index.table, columns), &error))
            report.mended << QStringLiteral("已为表“%1”的“%2”重建唯一索引").arg(index.table, columns);
        else
            report.failures << error;
    }
}

// The announcements of committed changes to the other workstations (a server only), made for
// the tables that lack them.
void checkNotifications(QSqlQuery& q, Db::SchemaReport& report)
{
    const QString notified = Db::Engine::notifiedTablesSql();
    if (notified.isEmpty())
        return;
    const QString what = QStringLiteral("无法建立数据变更通知");
    QString error;
    if (!Db::run(q, notified, {}, what, &error)) {
        report.failures << error;
        return;
    }
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    QStringList missing;
    for (const QString& table : schemaTableNames())
        if (!present.contains(table))
            missing << table;
    for (const QString& sql : Db::Engine::changeNotificationSql(missing))
        if (!Db::run(q, sql, {}, what, &error)) {
            report.failures << error;
            return;
        }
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

Db::SchemaReport Db::checkSchema(IntegrityCheck depth)
{
    SchemaReport report;
    if (!checkIntegrity(depth, report))
        return report;
    QSqlQuery q(connection());
    QString error;
    if (!run(q, Engine::tableListSql(), {}, QStringLiteral("无法读取数据库"), &error)) {
        report.failures << error;
        return report;
    }
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    q.finish(); // a table is not dropped under a statement that reads
    if (!rebuildTablesWithoutKey(tables, report))
        return report;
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
    checkNotifications(q, report);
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

Db::IntegrityWatch::IntegrityWatch(QObject* parent)
    : QObject(parent)
{
}

Db::IntegrityWatch::~IntegrityWatch()
{
    if (!m_thread)
        return;
    {
        // A check still running when the window closes is cut short: nothing waits for it.
        QMutexLocker lock(&m_handleLock);
        if (m_handle)
            sqlite3_interrupt(m_handle);
    }
    m_thread->wait();
}

void Db::IntegrityWatch::start(const QString& path)
{
    if (m_thread)
        return;
    if (Engine::onServer()) { // a server checks its own files
        QMetaObject::invokeMethod(
            this, [this] { emit finished(QString()); }, Qt::QueuedConnection);
        return;
    }
    m_thread.reset(QThread::create([this, path] { run(path); }));
    m_thread->start(QThread::LowPriority);
}

void Db::IntegrityWatch::run(const QString& path)
{
    const QString name = QStringLiteral("integrity-check-%1").arg(quintptr(this));
    QString problem;
    bool interrupted = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            {
                QMutexLocker lock(&m_handleLock);
                m_handle = sqliteHandle(db);
            }
            bool damaged = false;
            fileIsSound(db, IntegrityCheck::Quick, &damaged, &problem);
            QMutexLocker lock(&m_handleLock);
            interrupted = m_handle && sqlite3_errcode(m_handle) == SQLITE_INTERRUPT;
            m_handle = nullptr;
            // Only a damaged file stops the program; a check that could not run changes nothing.
            if (!damaged)
                problem.clear();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!interrupted)
        QMetaObject::invokeMethod(
            this, [this, problem] { emit finished(problem); }, Qt::QueuedConnection);
}
