#pragma once
// The card database: one SQLite file, every value text, every identifier quoted, every value
// a bound parameter. One connection for the life of the process.

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <QMutex>
#include <QThread>

#include <functional>
#include <memory>

class QSqlError;
class QSqlQuery;
struct sqlite3;

namespace Db {

// A statement and the values bound to it in order, for those that run what a register runs
// (a benchmark hands it to sqlite3).
struct Statement {
    QString sql;
    QVariantList values;
};

// A location is an SQLite file's path or a PostgreSQL URL "postgresql://user@host:port/dbname";
// the server's password comes from ~/.pgpass or PGPASSWORD. Everything below works on either.
bool isServerLocation(const QString& location);
// The database of a workstation that names none: the URL of "[database] url=" in liftcard.ini
// in the working folder, else the file CardDbase.db there.
QString configuredLocation();

// Opens the file, creating it with every table, every column and one config row when it does
// not exist yet (readable by its owner only). Only the window's first start and "db init" may
// create a file. Returns false with *error on failure.
bool open(const QString& path, QString* error = nullptr);
// Opens a file that exists and is a database; a missing file gives "数据库文件不存在：PATH",
// a file of no bytes or without tables is refused as empty, and nothing is created.
bool openExisting(const QString& path, QString* error = nullptr);
void close();
bool isOpen();
// A connection of its own, under name, to the existing database at location, for work beside
// the program's connection (a second workstation, the two ends of a copy). Invalid with *error
// when it cannot be opened; closeConnection(name) ends it.
QSqlDatabase openConnection(const QString& location, const QString& name, QString* error = nullptr);
void closeConnection(const QString& name);
QSqlDatabase connection();

// The sentence for a file that SQLite finds damaged, when it is opened or checked.
QString damagedFileText(const QString& path);

// The cause of a failure in the operator's words: a database locked by another program, a disk
// that fails or is full, a damaged file, a missing table or column, a duplicate value. The one
// place where the driver's texts become the program's; Qt's own texts without a code are told
// by the cause SQLite still holds for the connection.
QString errorText(const QSqlError& error);
// Prepares sql, binds values in order and runs it. On failure returns false with
// *error = what + "：" + errorText.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, const QString& what,
    QString* error = nullptr);
// Runs sql, whose first column is an integer key, with values bound in order as text, and
// gives the keys of its rows in the order SQLite returns them. On failure returns false with
// *error as run gives it, keys unchanged.
bool readKeys(const QString& sql, const QVariantList& values, QVector<qint64>& keys, const QString& what,
    QString* error = nullptr);
// The statement finding the lowest whole number from the first to the last value bound that no
// row of the table holds in the column (read as numberExpression reads it), or NULL when every
// one is taken. It walks the column's number index from the first value to the first gap; its
// values are bound as lowestFreeNumber binds them: first, first, first, last.
QString lowestFreeNumberSql(const QString& table, const QString& column);
// Runs it: *number receives the number, 0 when every one from first to last is taken. On
// failure returns false with *error as run gives it.
bool lowestFreeNumber(const QString& table, const QString& column, int first, int last, int* number,
    const QString& what, QString* error = nullptr);
// The largest whole number the column holds, read from its number index; 0 for none. Fails as
// run does.
bool largestNumber(
    const QString& table, const QString& column, int* number, const QString& what, QString* error = nullptr);
// Runs "SELECT columns FROM table WHERE rid IN (keys)", a few hundred keys a statement, and
// hands each row found to read (keys no longer present give none). On failure returns false
// with *error as run gives it.
bool selectByKeys(const QString& table, const QString& columns, const QVector<qint64>& keys,
    const std::function<void(const QSqlQuery&)>& read, const QString& what, QString* error = nullptr);
// Begins a transaction; false with *error (what + "：" + cause) when it cannot begin.
bool begin(const QString& what, QString* error = nullptr);
// Runs work in one transaction: commits when it returns true, rolls back when it returns false
// (work has set *error) and when the transaction cannot begin or commit (*error = what + "："
// + cause). Called inside work, it runs as a savepoint of the open transaction: its work is
// undone alone when it fails, and lands only when the outer transaction commits.
bool inTransaction(const QString& what, QString* error, const std::function<bool()>& work);

// The file of the open database (the database's name on a server).
QString filePath();
// The folder of what is written beside the database (exports, backups, charts): the file's
// folder, or the working folder for a server database and when none is open.
QString folder();
// Where the open database is, for the operator: the file's path, or the server and database.
QString locationText();
// The channel on which a committed change of table is announced to the other workstations.
QString changeChannel(const QString& table);
// A text that stays the same while nothing in the open database changes: the rows this
// connection changed and the commits of every other connection (another workstation's program
// or the CLI). Empty when the engine cannot tell (a server database), or on an error: the
// database may then have changed.
QString changeStamp();

// What a check of the file against the schema did.
struct SchemaReport {
    QStringList executed; // the upgrade statements run, in the upgrade list's own form
    QStringList mended; // further repairs: tables rebuilt with their key and the copy taken
                        // before, tables, columns and indexes of a damaged file, the config row
    QStringList failures; // what could not be mended, each with its cause
    bool damaged = false; // the file failed SQLite's integrity check; nothing was touched
    bool ok() const { return failures.isEmpty(); }
};

// How deep the integrity check goes: the quick one checks every page and row but not that each
// index entry matches its row; Later leaves it to an IntegrityWatch, so that a large file does
// not hold up the window's start.
enum class IntegrityCheck { Later, Quick, Full };

// Checks the file's integrity first: a damaged file is reported and left alone. Then every
// table, column and unique index of the schema and the config row: a table of an older file
// without the integer key is rebuilt with it (rows, values and order kept, a copy of the file
// taken beside it first, all such tables in one transaction that leaves the file as it was when
// it fails), a missing table is created, a missing column added (the upgrade columns exactly
// as the upgrade list gives them and in its order), a missing config row re-created with the
// defaults. Goes on past a failure and reports it, except after a failed rebuild.
SchemaReport checkSchema(IntegrityCheck depth = IntegrityCheck::Full);

// The same check; *executed receives the upgrade statements run (none on a current file),
// *error every failure, one a line. Returns false when something could not be mended.
bool upgradeSchema(QStringList* executed = nullptr, QString* error = nullptr);

// The statement list of the upgrade for a file missing every upgrade column (116 statements).
QStringList upgradeStatements();

// Tables of the database, in creation order.
QStringList tableNames();
// Column names of a table, in order.
QStringList columnNames(const QString& table);

// Quotes an identifier for SQL ("4851协议" is not a valid bare name).
QString quoted(const QString& identifier);

// The quick integrity check of a file on a connection and a thread of its own, while the
// program goes on. finished() reaches the watch's thread with the damaged-file text, or empty
// when the file is sound or could not be checked. A watch destroyed while its check runs cuts
// the check short and emits nothing.
class IntegrityWatch : public QObject {
    Q_OBJECT
public:
    explicit IntegrityWatch(QObject* parent = nullptr);
    ~IntegrityWatch() override;
    void start(const QString& path);

signals:
    void finished(const QString& damagedText);

private:
    void run(const QString& path);

    std::unique_ptr<QThread> m_thread;
    QMutex m_handleLock;
    sqlite3* m_handle = nullptr; // the running check's connection, to interrupt it
};

} // namespace Db
