#pragma once
// Backups of the card database and its restore from one. An SQLite file is copied through
// SQLite's own backup, which reads a consistent picture while other connections write; a
// PostgreSQL database is dumped with pg_dump.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace Db {

// The folder of the backups of the open database: "backups" beside its file.
QString backupFolder();
// A new backup's path in that folder: the file's base name, "-yyyyMMdd-HHmmss" and its suffix
// ("CardDbase-20261213-083000.db"), a number after the time when that name is taken.
QString newBackupPath();

// Backs up the open database to target (a new backup in backupFolder() when empty), a file
// that must not exist yet. *path receives the file written. Returns false with *error naming
// the cause; no file is left behind then.
bool backup(const QString& target, QString* path, QString* error = nullptr);

// Copies the SQLite database at source to target, a file that must not exist yet (readable by
// its owner only), on a connection of its own: usable beside the program's connection and on
// another thread. Returns false with *error; no file is left behind then.
bool copyDatabaseFile(const QString& source, const QString& target, QString* error = nullptr);

// Removes the oldest backups of the database in folder until keep are left; files of any
// other name are left alone. *removed receives the paths removed. False with *error when a
// file could not be removed.
bool pruneBackups(const QString& folder, const QString& databaseName, int keep,
    QStringList* removed = nullptr, QString* error = nullptr);

// Checks that the file may replace the database: a database file that passes SQLite's full
// integrity check and holds every table of the card database. Touches nothing. False with
// *error naming the cause.
bool checkRestoreFile(const QString& source, QString* error = nullptr);

struct RestoreOutcome {
    QString backupPath; // the copy of the database as it was before
    QStringList upgraded; // what the upgrade of an older file did
};

// Replaces the open database with the file: checks it, backs up the database, writes the new
// file beside it (upgraded when its layout is older), flushes it to disk, renames it over the
// database in one step and opens it. On failure the database is left as it was and open.
// Returns false with *error.
bool restore(const QString& source, RestoreOutcome* outcome, QString* error = nullptr);

// The automatic backup at the first start of a day: when the setting keeps any and the
// backup folder holds none of today, a backup is taken on a thread of its own and the oldest
// beyond the setting's number are removed. finished() reaches the object's thread with the
// backup's path (empty when none was written) and the error of what failed (empty when
// nothing did); nothing is emitted when no backup was due.
class DailyBackup : public QObject {
    Q_OBJECT
public:
    explicit DailyBackup(QObject* parent = nullptr);
    ~DailyBackup() override; // waits for a backup that runs
    // Reads the setting and the folder on the calling thread; returns whether a backup started.
    bool start();

signals:
    void finished(const QString& path, const QString& error);

private:
    std::unique_ptr<QThread> m_thread;
};

} // namespace Db
