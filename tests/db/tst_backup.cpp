#include "cards/Clock.h"
#include "db/Backup.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Settings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

using FileMaker = std::function<void(const QString&)>;

// Runs statements on a file through a connection of its own, closed when it returns.
void onOwnConnection(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("side");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + QLatin1Char(' ') + q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

// The elevator names of the open database, in table order.
QStringList elevatorNames()
{
    QStringList names;
    QSqlQuery q(Db::connection());
    if (q.exec(QStringLiteral("SELECT ControlName FROM controlinfo ORDER BY rid")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

bool addElevator(const QString& name)
{
    QSqlQuery q(Db::connection());
    return Db::run(q, QStringLiteral("INSERT INTO controlinfo (ControlNo, ControlName) VALUES (?, ?)"),
        { QString::number(elevatorNames().size() + 1), name }, QStringLiteral("写入失败"));
}

// A card database of this program holding one elevator of that name.
FileMaker cardDatabase(const QString& elevator)
{
    return [elevator](const QString& path) {
        const QString current = Db::filePath();
        QVERIFY(Db::open(path));
        QVERIFY(addElevator(elevator));
        Db::close();
        QVERIFY(Db::openExisting(current));
    };
}

// A file of an older version: the first tables with a few of their columns, no integer key.
void olderLayout(const QString& path)
{
    QStringList statements;
    for (const TableDef& t : schemaTables()) {
        if (t.ownTable) // no older version had it
            continue;
        QStringList columns;
        for (const QString& c : t.baseColumns.mid(0, 4))
            columns << Db::quoted(c) + QStringLiteral(" TEXT");
        statements
            << QStringLiteral("CREATE TABLE %1 (%2)").arg(Db::quoted(t.name), columns.join(QLatin1Char(',')));
    }
    statements << QStringLiteral("INSERT INTO controlinfo (ControlNo, ControlName) VALUES ('1', '旧版电梯')")
               << QStringLiteral("INSERT INTO config (xqno, sSec) VALUES ('11', '1')");
    onOwnConnection(path, statements);
}

void foreignDatabase(const QString& path)
{
    onOwnConnection(path, { QStringLiteral("CREATE TABLE photos (id INTEGER PRIMARY KEY, name TEXT)") });
}

void textFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("ControlNo,ControlName\n1,A栋\n").repeated(200));
}

// A card database whose pages after the first hold garbage: the header and the list of tables
// still read, the rows and indexes do not.
void damagedDatabase(const QString& path)
{
    cardDatabase(QStringLiteral("坏电梯"))(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    QVERIFY(size > 16384);
    QVERIFY(file.seek(size / 2));
    file.write(QByteArray(int(size / 4), '\x5a'));
}

// The file a case of the restore starts from, by the case's kind.
void makeSource(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("card"))
        cardDatabase(QStringLiteral("备份电梯"))(path);
    else if (kind == QLatin1String("older"))
        olderLayout(path);
    else if (kind == QLatin1String("damaged"))
        damagedDatabase(path);
    else if (kind == QLatin1String("foreign"))
        foreignDatabase(path);
    else
        textFile(path);
}

bool isDatabaseJournal(const QString& name)
{
    return name.contains(QLatin1String(".restoring")) || name.contains(QLatin1String("before-upgrade"));
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_database;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        m_database = path(QStringLiteral("CardDbase.db"));
        Db::close();
        QDir(path(QStringLiteral("backups"))).removeRecursively();
        QFile::remove(m_database);
        QVERIFY(Db::open(m_database));
        QVERIFY(addElevator(QStringLiteral("当前电梯")));
    }

    void cleanup()
    {
        Db::close();
        Clock::setNowForTesting(QDateTime());
    }

    // The backup is consistent while another connection holds a write transaction: it has
    // what was committed and not what is still open, and the writer goes on to commit.
    void backupBesideAnOpenWriteTransaction()
    {
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(8, 30, 5)));
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        writer.setDatabaseName(m_database);
        QVERIFY(writer.open());
        {
            QSqlQuery w(writer);
            QVERIFY(w.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(w.exec(
                QStringLiteral("INSERT INTO controlinfo (ControlNo, ControlName) VALUES ('9', '未提交')")));

            QString written, error;
            QVERIFY2(Db::backup(QString(), &written, &error), qPrintable(error));
            QCOMPARE(written, path(QStringLiteral("backups/CardDbase-20261213-083005.db")));
            QCOMPARE(
                QFile::permissions(written) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
            QVERIFY(w.exec(QStringLiteral("COMMIT")));

            // A second backup in the same second gets a name of its own.
            QString second;
            QVERIFY(Db::backup(QString(), &second, &error));
            QCOMPARE(second, path(QStringLiteral("backups/CardDbase-20261213-083005-2.db")));

            QVERIFY(Db::openExisting(written));
            QCOMPARE(Db::checkSchema().failures, QStringList());
            QCOMPARE(elevatorNames(), QStringList { QStringLiteral("当前电梯") });
        }
        writer.close();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    void backupToAFileThatExistsIsRefused()
    {
        const QString taken = path(QStringLiteral("taken.db"));
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
        file.close();
        QString written, error;
        QVERIFY(!Db::backup(taken, &written, &error));
        QVERIFY2(error.contains(taken), qPrintable(error));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("mine"));
    }

    void restore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal"); // empty: the restore succeeds
        QTest::addColumn<QStringList>("elevators"); // after the restore, or as they stayed
        const QStringList current { QStringLiteral("当前电梯") };
        QTest::addRow("card database")
            << QStringLiteral("card") << QString() << QStringList { QStringLiteral("备份电梯") };
        QTest::addRow("older layout")
            << QStringLiteral("older") << QString() << QStringList { QStringLiteral("旧版电梯") };
        QTest::addRow("damaged") << QStringLiteral("damaged") << QStringLiteral("已损坏（未通过完整性检查）")
                                 << current;
        QTest::addRow("other program's database")
            << QStringLiteral("foreign")
            << QStringLiteral("不是本系统的卡数据库（缺少表“CardRecord”、“controlinfo”") << current;
        QTest::addRow("no database") << QStringLiteral("text") << QStringLiteral("不是数据库文件") << current;
    }

    // A file is checked before anything is touched; a good one replaces the database after
    // a backup of it, an older one is upgraded on the way. Either way the database is open
    // afterwards and nothing is left beside it.
    void restore()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        QFETCH(QStringList, elevators);
        const QString source = path(QStringLiteral("source-%1.db").arg(QTest::currentDataTag()));
        makeSource(kind, source);
        const QByteArray sourceBytes = [&] {
            QFile f(source);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        Db::RestoreOutcome outcome;
        QString error;
        QCOMPARE(Db::restore(source, &outcome, &error), refusal.isEmpty());
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QVERIFY(Db::isOpen());
        QCOMPARE(Db::filePath(), m_database);
        QCOMPARE(elevatorNames(), elevators);
        QCOMPARE(Db::checkSchema().failures, QStringList());
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), sourceBytes); // the file restored from is only read
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QVERIFY2(!isDatabaseJournal(name), qPrintable(name));
        if (!refusal.isEmpty()) {
            QVERIFY(outcome.backupPath.isEmpty());
            return;
        }
        QVERIFY(QFile::exists(outcome.backupPath));
        QCOMPARE(
            QFile::permissions(m_database) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(Db::openExisting(outcome.backupPath));
        QCOMPARE(elevatorNames(), QStringList { QStringLiteral("当前电梯") });
    }

    // A database another program still holds cannot be replaced under it: its write-ahead
    // log would be read into the new file.
    void restoreRefusedWhileAnotherProgramHoldsTheDatabase()
    {
        const QString source = path(QStringLiteral("held-source.db"));
        cardDatabase(QStringLiteral("备份电梯"))(source);
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(m_database);
        QVERIFY(other.open());
        QSqlQuery(other).exec(QStringLiteral("SELECT count(*) FROM controlinfo"));
        QString error;
        QVERIFY(!Db::restore(source, nullptr, &error));
        QVERIFY2(error.contains(QStringLiteral("正被其他程序使用")), qPrintable(error));
        QCOMPARE(elevatorNames(), QStringList { QStringLiteral("当前电梯") });
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QVERIFY(!QFile::exists(m_database + QStringLiteral(".restoring")));
    }

    // A folder the program may not write to: neither the backup nor the new file can be
    // written there, and the database stays as it was.
    void restoreIntoAnUnwritableFolder()
    {
        if (::geteuid() == 0)
            QSKIP("the superuser writes into any folder");
        QVERIFY(QDir().mkpath(path(QStringLiteral("sources"))));
        const QString source = path(QStringLiteral("sources/unwritable-source.db"));
        cardDatabase(QStringLiteral("备份电梯"))(source);
        QVERIFY(QDir().mkpath(path(QStringLiteral("backups"))));
        const QFile::Permissions before = QFile::permissions(m_dir.path());
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QFile::setPermissions(path(QStringLiteral("backups")), QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        const bool restored = Db::restore(source, nullptr, &error);
        QFile::setPermissions(path(QStringLiteral("backups")), before);
        QFile::setPermissions(m_dir.path(), before);
        QVERIFY(!restored);
        QVERIFY2(error.contains(QStringLiteral("未能先备份当前数据库")), qPrintable(error));
        QCOMPARE(elevatorNames(), QStringList { QStringLiteral("当前电梯") });
    }

    // The same where a file stands in the backup folder's place, which holds for the superuser too.
    void restoreWhenNoBackupCanBeWritten()
    {
        const QString source = path(QStringLiteral("blocked-source.db"));
        cardDatabase(QStringLiteral("备份电梯"))(source);
        QFile blocker(path(QStringLiteral("backups")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        QVERIFY(!Db::restore(source, nullptr, &error));
        QFile::remove(path(QStringLiteral("backups")));
        QCOMPARE(error,
            QStringLiteral("未能先备份当前数据库，未恢复：无法创建备份文件夹 ")
                + path(QStringLiteral("backups")));
        QCOMPARE(elevatorNames(), QStringList { QStringLiteral("当前电梯") });
    }

    // The rotation keeps exactly the newest backups of this database and nothing else is
    // touched; the daily backup runs once a day and not at all with the setting at 0.
    void dailyBackupAndRotation()
    {
        const QString folder = path(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList others { QStringLiteral("Other-20200101-000000.db"), QStringLiteral("notes.txt"),
            QStringLiteral("CardDbase-2020.db") };
        QStringList old;
        for (int day = 1; day <= 5; ++day)
            old << QStringLiteral("CardDbase-202612%1-120000.db").arg(day, 2, 10, QLatin1Char('0'));
        for (const QString& name : others + old) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(Settings::setBackupsKept(3));
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 13), QTime(7, 0, 0)));

        Db::DailyBackup daily;
        QSignalSpy finished(&daily, &Db::DailyBackup::finished);
        QVERIFY(daily.start());
        QVERIFY(finished.wait(10000));
        const QString today = QStringLiteral("CardDbase-20261213-070000.db");
        QCOMPARE(finished.at(0).at(0).toString(), QDir(folder).filePath(today));
        QCOMPARE(finished.at(0).at(1).toString(), QString());
        QStringList expected = others + old.mid(3) + QStringList { today };
        expected.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);

        Db::DailyBackup again; // the same day: none due
        QVERIFY(!again.start());
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 14), QTime(7, 0, 0)));
        QVERIFY(Settings::setBackupsKept(0));
        Db::DailyBackup off;
        QVERIFY(!off.start());
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    }

    void backupsKeptSetting()
    {
        QCOMPARE(Settings::backupsKept(), 30);
        QString error;
        QVERIFY(!Settings::setBackupsKept(10000, &error));
        QCOMPARE(error, QStringLiteral("自动备份保留份数必须是0到9999之间的整数!"));
        QVERIFY(!Settings::setBackupsKept(-1, &error));
        QVERIFY(Settings::setBackupsKept(0));
        QCOMPARE(Settings::backupsKept(), 0);
        // An older file's column is empty until it is set.
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("UPDATE config SET \"备份保留数\" = NULL")));
        QCOMPARE(Settings::backupsKept(), 30);
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
