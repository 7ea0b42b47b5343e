#include "db/Backup.h"

#include "cards/Clock.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Schema.h"
#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

const QString kBackupFolder = QStringLiteral("backups");
const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss");

bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The name a backup starts with and its suffix: the file's own base name and ".db" for SQLite,
// the database's name and pg_dump's custom format for PostgreSQL.
QString backupBaseName()
{
    return Db::Engine::onServer() ? Db::connection().databaseName()
                                  : QFileInfo(Db::filePath()).completeBaseName();
}

QString backupSuffix()
{
    return Db::Engine::onServer() ? QStringLiteral(".dump") : QStringLiteral(".db");
}

// "NAME-yyyyMMdd-HHmmss[-N].SUFFIX": what the rotation counts as a backup of the database.
QRegularExpression backupPattern(const QString& baseName)
{
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(baseName)
        + QStringLiteral("-(\\d{8})-\\d{6}(-\\d+)?\\.(db|dump)$"));
}

QStringList backupsIn(const QString& folder, const QString& baseName)
{
    const QRegularExpression pattern = backupPattern(baseName);
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                    [&](const QString& name) { return !pattern.match(name).hasMatch(); }),
        names.end());
    return names; // oldest first: the time in the name sorts as text
}

bool hasBackupOfToday(const QString& folder, const QString& baseName)
{
    const QString today = Clock::now().toString(QStringLiteral("yyyyMMdd"));
    const QRegularExpression pattern = backupPattern(baseName);
    for (const QString& name : backupsIn(folder, baseName))
        if (pattern.match(name).captured(1) == today)
            return true;
    return false;
}

bool makeFolder(const QString& folder, QString* error)
{
    if (QDir().mkpath(folder))
        return true;
    return refuse(error, QStringLiteral("无法创建备份文件夹 %1").arg(folder));
}

// Flushes a file, or a folder after a rename in it, to the disk.
bool syncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// SQLite's cause of a failure on a connection of our own, in the operator's words.
QString causeText(sqlite3* connection, int code)
{
    const QString message = connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString();
    return Db::errorText(QSqlError(QString(), message, QSqlError::UnknownError, QString::number(code)));
}

// The whole of SQLite's integrity check on a file opened read-only; false with *error when
// the file is no database, is damaged or cannot be read.
bool sqliteFileIsSound(sqlite3* connection, const QString& path, QString* error)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(connection, "PRAGMA integrity_check", -1, &statement, nullptr);
    bool clean = true;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            clean = clean
                && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok") == 0;
    }
    sqlite3_finalize(statement);
    const int code = rc & 0xff;
    if (code == SQLITE_NOTADB)
        return refuse(error, QStringLiteral("%1 不是数据库文件").arg(path));
    if (code == SQLITE_CORRUPT || (rc == SQLITE_DONE && !clean))
        return refuse(error, QStringLiteral("%1 已损坏（未通过完整性检查）").arg(path));
    if (rc != SQLITE_DONE)
        return refuse(error, QStringLiteral("无法检查 %1：%2").arg(path, causeText(connection, rc)));
    return true;
}

// The tables of the card database that the file lacks (names compared as SQLite compares them).
QStringList missingTables(const QStringList& present)
{
    QStringList missing;
    for (const TableDef& t : schemaTables())
        if (!t.ownTable && !present.contains(t.name, Qt::CaseInsensitive))
            missing << t.name;
    return missing;
}

QStringList sqliteTables(sqlite3* connection)
{
    QStringList tables;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(
            connection, "SELECT name FROM sqlite_master WHERE type='table'", -1, &statement, nullptr)
        == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return tables;
}

bool refuseForeignFile(const QStringList& missing, const QString& path, QString* error)
{
    if (missing.isEmpty())
        return true;
    return refuse(error,
        QStringLiteral("%1 不是本系统的卡数据库（缺少表“%2”）")
            .arg(path, missing.join(QStringLiteral("”、“"))));
}

bool checkSqliteFile(const QString& source, QString* error)
{
    const QFileInfo file(source);
    if (!file.isFile())
        return refuse(error, QStringLiteral("文件不存在：") + source);
    if (file.size() == 0)
        return refuse(error, QStringLiteral("%1 是空的，不是卡数据库").arg(source));
    sqlite3* connection = nullptr;
    const int rc
        = sqlite3_open_v2(QFile::encodeName(source).constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    bool ok = rc == SQLITE_OK
        || refuse(error, QStringLiteral("无法打开 %1：%2").arg(source, causeText(connection, rc)));
    ok = ok && sqliteFileIsSound(connection, source, error)
        && refuseForeignFile(missingTables(sqliteTables(connection)), source, error);
    sqlite3_close(connection);
    return ok;
}

// The PostgreSQL client tools' arguments for the open connection: host, port, user and
// database. The password comes from ~/.pgpass or PGPASSWORD, never from us.
QStringList postgresConnection()
{
    const QSqlDatabase db = Db::connection();
    QStringList args { QStringLiteral("--no-password") };
    if (!db.hostName().isEmpty())
        args << QStringLiteral("--host=") + db.hostName();
    if (db.port() > 0)
        args << QStringLiteral("--port=") + QString::number(db.port());
    if (!db.userName().isEmpty())
        args << QStringLiteral("--username=") + db.userName();
    return args << QStringLiteral("--dbname=") + db.databaseName();
}

// Runs a PostgreSQL client tool; usable on any thread. *output receives its standard output.
// False with *error naming the tool's complaint, or what to install when it is missing.
bool runPostgresTool(const QString& tool, const QStringList& args, QByteArray* output, QString* error)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return refuse(error,
            QStringLiteral("未找到 %1，请先安装 PostgreSQL 客户端（Debian 软件包 postgresql-client）")
                .arg(tool));
    QProcess process;
    process.start(program, args);
    const bool ran = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    if (ran)
        return true;
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return refuse(
        error, QStringLiteral("%1 失败：%2").arg(tool, said.isEmpty() ? process.errorString() : said));
}

// A dump pg_restore can read, holding every table of the card database.
bool checkPostgresDump(const QString& source, QString* error)
{
    QByteArray list;
    if (!runPostgresTool(QStringLiteral("pg_restore"), { QStringLiteral("--list"), source }, &list, error))
        return false;
    static const QRegularExpression table(QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ (\\S+) "));
    QStringList tables;
    for (const QString& line : QString::fromUtf8(list).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = table.match(line);
        if (m.hasMatch())
            tables << m.captured(1);
    }
    return refuseForeignFile(missingTables(tables), source, error);
}

// The file a backup is written to, made first so that it is never readable by others: it
// holds the accounts.
bool createPrivateFile(const QString& target, QString* error)
{
    QFile file(target);
    if (!file.open(QIODevice::NewOnly))
        return refuse(error, QStringLiteral("无法创建备份文件 %1：%2").arg(target, file.errorString()));
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// What a restore leaves beside the database while it works, and removes on every way out.
QString restoringPath()
{
    return Db::filePath() + QStringLiteral(".restoring");
}

// A rebuild of an older layout copies the file first; that copy is of no use here: the file
// restored from stays as it was.
void removeUpgradeCopies(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    for (const QString& name :
        folder.entryList({ info.fileName() + QStringLiteral(".before-upgrade-*") }, QDir::Files))
        QFile::remove(folder.filePath(name));
}

void removeWithJournals(const QString& path)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(path + QLatin1String(suffix));
}

// Opens the new file as the database, upgrades an older layout and leaves it without a
// write-ahead log, so that the file alone holds everything. Closes it in every case.
bool prepareRestoredFile(const QString& path, QStringList* upgraded, QString* error)
{
    if (!Db::openExisting(path, error))
        return false;
    const Db::SchemaReport report = Db::checkSchema(Db::IntegrityCheck::Later);
    *upgraded = report.executed + report.mended;
    bool ok = report.ok() || refuse(error, report.failures.join(QLatin1Char('\n')));
    if (ok) {
        QSqlQuery q(Db::connection());
        ok = (q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next()
                 && q.value(0).toString() == QLatin1String("delete"))
            || refuse(error, QStringLiteral("无法写入 %1：%2").arg(path, Db::errorText(q.lastError())));
    }
    Db::close();
    return ok;
}

// Puts the checked and prepared file in the database's place with one rename. The database
// must be closed and no other program may hold it: its write-ahead log would be read into
// the new file.
bool replaceDatabase(const QString& prepared, const QString& database, QString* error)
{
    if (QFileInfo::exists(database + QStringLiteral("-wal")))
        return refuse(
            error, QStringLiteral("数据库 %1 正被其他程序使用，请先关闭其他工作站上的本程序").arg(database));
    if (!syncToDisk(prepared))
        return refuse(error, QStringLiteral("无法将 %1 写入磁盘").arg(prepared));
    if (std::rename(QFile::encodeName(prepared).constData(), QFile::encodeName(database).constData()) != 0)
        return refuse(error,
            QStringLiteral("无法替换数据库 %1：%2").arg(database, QString::fromLocal8Bit(strerror(errno))));
    syncToDisk(QFileInfo(database).absolutePath()); // the rename itself
    return true;
}

bool restoreSqlite(const QString& source, Db::RestoreOutcome* outcome, QString* error)
{
    const QString database = Db::filePath();
    const QString prepared = restoringPath();
    removeWithJournals(prepared); // left by a restore that was cut short
    if (!Db::copyDatabaseFile(source, prepared, error))
        return false;
    Db::close();
    QString reopenError;
    bool ok = prepareRestoredFile(prepared, &outcome->upgraded, error);
    removeUpgradeCopies(prepared);
    ok = ok && replaceDatabase(prepared, database, error);
    if (!ok)
        removeWithJournals(prepared);
    if (!Db::openExisting(database, &reopenError)) {
        if (error)
            *error = ok ? reopenError : *error + QLatin1Char('\n') + reopenError;
        return false;
    }
    return ok;
}

bool restorePostgres(const QString& source, QString* error)
{
    // One transaction: a restore that fails leaves the database as it was.
    return runPostgresTool(QStringLiteral("pg_restore"),
        postgresConnection() << QStringLiteral("--clean") << QStringLiteral("--if-exists")
                             << QStringLiteral("--single-transaction") << QStringLiteral("--no-owner")
                             << source,
        nullptr, error);
}

// How a backup of the open database is written to target, a file that must not exist yet:
// the engine and the connection's details are taken now, the work runs on any thread. It
// returns false with *error and leaves no file behind then.
std::function<bool(QString*)> backupWork(const QString& target)
{
    if (!Db::Engine::onServer()) {
        const QString source = Db::filePath();
        return [source, target](QString* error) { return Db::copyDatabaseFile(source, target, error); };
    }
    const QStringList args = postgresConnection()
        << QStringLiteral("--format=custom") << QStringLiteral("--file=") + target;
    return [args, target](QString* error) {
        if (!createPrivateFile(target, error))
            return false;
        if (runPostgresTool(QStringLiteral("pg_dump"), args, nullptr, error))
            return true;
        QFile::remove(target);
        return false;
    };
}

} // namespace

QString Db::backupFolder()
{
    return QDir(folder()).filePath(kBackupFolder);
}

QString Db::newBackupPath()
{
    const QString base
        = QDir(backupFolder())
              .filePath(backupBaseName() + QLatin1Char('-') + Clock::now().toString(kTimeFormat));
    QString path = base + backupSuffix();
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QLatin1Char('-') + QString::number(n) + backupSuffix();
    return path;
}

bool Db::copyDatabaseFile(const QString& source, const QString& target, QString* error)
{
    const QString what = QStringLiteral("无法复制数据库到 %1：").arg(target);
    if (!createPrivateFile(target, error))
        return false;
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3* failed = from; // the connection that holds the cause of a failure
    if (rc == SQLITE_OK) {
        rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
        failed = to;
    }
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(from, 2000);
        // One step under one read transaction: a consistent picture of the file, its
        // write-ahead log included, while other connections go on writing.
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_extended_errcode(to);
        if (backup && sqlite3_backup_finish(backup) != SQLITE_OK && rc == SQLITE_DONE)
            rc = sqlite3_extended_errcode(to);
        // The copy takes the source's write-ahead log mode; without it the file alone is the
        // whole database and reads from a folder or medium that cannot be written.
        if (rc == SQLITE_DONE
            && sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            rc = sqlite3_extended_errcode(to);
    }
    const QString cause = rc == SQLITE_DONE ? QString() : causeText(failed, rc);
    sqlite3_close(from);
    sqlite3_close(to);
    if (rc == SQLITE_DONE && syncToDisk(target))
        return true;
    QFile::remove(target);
    return refuse(error, what + (cause.isEmpty() ? QStringLiteral("无法写入磁盘") : cause));
}

bool Db::backup(const QString& target, QString* path, QString* error)
{
    if (!isOpen())
        return refuse(error, QStringLiteral("数据库未打开"));
    const QString file = target.isEmpty() ? newBackupPath() : target;
    if ((target.isEmpty() && !makeFolder(backupFolder(), error)) || !backupWork(file)(error))
        return false;
    if (path)
        *path = file;
    return true;
}

bool Db::pruneBackups(
    const QString& folder, const QString& databaseName, int keep, QStringList* removed, QString* error)
{
    const QStringList names = backupsIn(folder, databaseName);
    for (int i = 0; i + keep < names.size(); ++i) {
        const QString path = QDir(folder).filePath(names.at(i));
        if (!QFile::remove(path))
            return refuse(error, QStringLiteral("无法删除旧的备份 %1").arg(path));
        if (removed)
            *removed << path;
    }
    return true;
}

bool Db::checkRestoreFile(const QString& source, QString* error)
{
    return Db::Engine::onServer() ? checkPostgresDump(source, error) : checkSqliteFile(source, error);
}

bool Db::restore(const QString& source, RestoreOutcome* outcome, QString* error)
{
    RestoreOutcome done;
    if (!checkRestoreFile(source, error))
        return false;
    QString backupError;
    if (!backup(QString(), &done.backupPath, &backupError))
        return refuse(error, QStringLiteral("未能先备份当前数据库，未恢复：") + backupError);
    const bool ok
        = Db::Engine::onServer() ? restorePostgres(source, error) : restoreSqlite(source, &done, error);
    if (ok && Db::Engine::onServer()) {
        // A dump of an older layout gets its later tables and columns now.
        const SchemaReport report = checkSchema(IntegrityCheck::Later);
        done.upgraded = report.executed + report.mended;
        if (!report.ok())
            return refuse(error, report.failures.join(QLatin1Char('\n')));
    }
    if (outcome)
        *outcome = done;
    return ok;
}

Db::DailyBackup::DailyBackup(QObject* parent)
    : QObject(parent)
{
}

Db::DailyBackup::~DailyBackup()
{
    if (m_thread)
        m_thread->wait();
}

bool Db::DailyBackup::start()
{
    if (m_thread || !isOpen())
        return false;
    const int keep = Settings::backupsKept();
    const QString folder = backupFolder();
    const QString baseName = backupBaseName();
    if (keep <= 0 || hasBackupOfToday(folder, baseName))
        return false;
    const QString target = newBackupPath();
    m_thread.reset(QThread::create([this, work = backupWork(target), target, folder, baseName, keep] {
        QString error;
        const bool copied = makeFolder(folder, &error) && work(&error);
        if (copied)
            pruneBackups(folder, baseName, keep, nullptr, &error);
        const QString path = copied ? target : QString();
        QMetaObject::invokeMethod(
            this, [this, path, error] { emit finished(path, error); }, Qt::QueuedConnection);
    }));
    m_thread->start(QThread::LowPriority);
    return true;
}
