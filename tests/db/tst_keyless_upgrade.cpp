// A file of the first release, or one made by hand from the stored format: every table without
// the integer key. The upgrade rebuilds the tables with it, keeping every row, value and the
// rows' order, after a copy of the file; a rebuild that cannot be done leaves the file as it was.

#include "CliRun.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "cards/Clock.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Settings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Rows = QVector<QStringList>;

struct FixtureTable {
    QString name;
    QStringList columns;
    Rows rows; // in insertion order
};

// Values that tell the rows apart and carry quotes and Chinese; the columns that identify a
// row, and the config row, hold what the registers expect there.
QString fixtureValue(const QString& table, const QString& column, int row)
{
    static const QMap<QString, QStringList> identities = {
        { QStringLiteral("controlinfo.ControlNo"), { "5", "2", "9" } },
        { QStringLiteral("UserIcinfo.卡号"), { "30", "10", "20" } },
        { QStringLiteral("wuyecard.卡号"), { "7", "3", "8" } },
        { QStringLiteral("login.用户名"), { "王'五", "admin", "操作员\"甲\"" } },
        { QStringLiteral("用户发卡.控制器号"), { "5", "5", "2" } },
        { QStringLiteral("用户发卡.卡ID"), { "0A0B0C0D", "11223344", "0A0B0C0D" } },
        { QStringLiteral("用户发卡.存储地址"), { "0001", "0002", "0001" } },
    };
    const QString key = table + QLatin1Char('.') + column;
    if (identities.contains(key))
        return identities.value(key).at(row);
    if (table == QLatin1String("config") && !configDefault(column).isNull())
        return column == QLatin1String("xqno") ? QStringLiteral("12") : configDefault(column);
    return QStringLiteral("%1'%2“第%3行”\"").arg(column, table).arg(row + 1);
}

// Every table with its base columns (the first release), or with every column (a file made by
// hand), each TEXT and no integer key; three rows a table, one config row and one remembered login.
QVector<FixtureTable> fixture(bool everyColumn)
{
    QVector<FixtureTable> tables;
    for (const TableDef& t : schemaTables()) {
        FixtureTable f { t.name, t.baseColumns, {} };
        if (everyColumn)
            for (const ColumnDef& c : t.upgradeColumns)
                f.columns << c.name;
        const bool oneRow = t.name == QLatin1String("config") || t.name == QLatin1String("SaveUser");
        for (int row = 0; row < (oneRow ? 1 : 3); ++row) {
            QStringList values;
            for (const QString& c : f.columns)
                values << fixtureValue(t.name, c, row);
            f.rows << values;
        }
        tables << f;
    }
    return tables;
}

QString columnList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << Db::quoted(c);
    return quoted.join(QStringLiteral(", "));
}

// Writes the fixture with plain SQL on a connection of its own.
bool writeFixture(const QString& path, const QVector<FixtureTable>& tables, const QString& extra = QString())
{
    const QString name = QStringLiteral("fixture");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const FixtureTable& t : tables) {
            QStringList definitions;
            for (const QString& c : t.columns)
                definitions << Db::quoted(c) + QStringLiteral(" TEXT");
            ok = ok
                && q.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                              .arg(Db::quoted(t.name), definitions.join(QStringLiteral(", "))));
            for (const QStringList& row : t.rows) {
                ok = ok
                    && q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(Db::quoted(t.name), columnList(t.columns),
                                         QStringList(int(t.columns.size()), QStringLiteral("?"))
                                             .join(QLatin1Char(','))));
                for (const QString& v : row)
                    q.addBindValue(v);
                ok = ok && q.exec();
            }
        }
        ok = ok && (extra.isEmpty() || q.exec(extra));
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The rows of the fixture's columns of a table, in the order given.
Rows readRows(const QSqlDatabase& db, const FixtureTable& t, const QString& order)
{
    Rows rows;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(columnList(t.columns), Db::quoted(t.name), order)))
        return { { q.lastError().text() } };
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < t.columns.size(); ++i)
            row << q.value(i).toString();
        rows << row;
    }
    return rows;
}

// The file as the fixture wrote it: no integer key and the same rows in the same order.
void verifyUntouched(const QString& path, const QVector<FixtureTable>& tables)
{
    const QString name = QStringLiteral("untouched");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const FixtureTable& t : tables) {
            QVERIFY2(!db.record(t.name).contains(QStringLiteral("rid")), qPrintable(t.name));
            QCOMPARE(readRows(db, t, QStringLiteral("rowid")), t.rows);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// The second column of each line after the first skipped lines.
QStringList column(const QString& out, int index, int skipped = 0)
{
    QStringList cells;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(skipped))
        cells << line.split(QLatin1Char('\t')).value(index);
    return cells;
}

} // namespace

class TestKeylessUpgrade : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("CardDbase.db"));
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(f));
        Clock::setNowForTesting(QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8)));
    }
    void cleanup()
    {
        Db::close();
        Clock::setNowForTesting(QDateTime());
    }

    void rebuiltWithEveryRowValueAndOrder_data()
    {
        QTest::addColumn<bool>("everyColumn");
        QTest::addRow("first release") << false;
        QTest::addRow("made by hand") << true;
    }
    void rebuiltWithEveryRowValueAndOrder()
    {
        QFETCH(bool, everyColumn);
        const QVector<FixtureTable> tables = fixture(everyColumn);
        QVERIFY(writeFixture(m_path, tables));

        CliRun run = runCliInProcess({ "db", "upgrade", "--database", m_path });
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString copy = m_path + QStringLiteral(".before-upgrade-20240305-060708");
        QStringList expected { QStringLiteral("升级前的数据库已复制到 ") + copy };
        for (const FixtureTable& t : tables)
            expected << QStringLiteral("已为表“%1”重建整数键列 rid（%2 行，次序不变）")
                            .arg(t.name)
                            .arg(t.rows.size());
        QStringList report = run.out.split(QLatin1Char('\n'));
        QVERIFY2(
            report.join(QLatin1Char('\n')).contains(expected.join(QLatin1Char('\n'))), qPrintable(run.out));
        QCOMPARE(report.filter(QStringLiteral("alter table")),
            everyColumn ? QStringList() : Db::upgradeStatements());

        Db::close();
        verifyUntouched(copy, tables);
        QVERIFY(Db::openExisting(m_path));
        for (const FixtureTable& t : tables)
            QCOMPARE(readRows(Db::connection(), t, QStringLiteral("rid")), t.rows);
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index'")) && q.next());
        QCOMPARE(q.value(0).toInt(), int(schemaIndexes().size()));
        Db::close();

        // The registers read the rebuilt tables in the file's order.
        run = runCliInProcess({ "elevator", "list", "--database", m_path });
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(column(run.out, 0, 1), QStringList({ "5", "2", "9" }));
        QCOMPARE(
            column(run.out, 1, 1).first(), fixtureValue(QStringLiteral("controlinfo"), "ControlName", 0));
        run = runCliInProcess({ "owner", "list", "--database", m_path });
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(column(run.out, 1),
            QStringList({ fixtureValue("UserIcinfo", "姓名", 0), fixtureValue("UserIcinfo", "姓名", 1),
                fixtureValue("UserIcinfo", "姓名", 2) }));
        run = runCliInProcess({ "property", "list", "--database", m_path });
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(column(run.out, 0), QStringList({ "7", "3", "8" }));
        run = runCliInProcess({ "records", "list", "--database", m_path });
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(run.out.count(QLatin1Char('\n')), 3);
        run = runCliInProcess({ "settings", "get", "xqno", "--database", m_path });
        QCOMPARE(run.out, QStringLiteral("12\n"));

        // A new row follows the old ones, and the second upgrade finds nothing to do.
        run = runCliInProcess({ "elevator", "add", "--name", "新梯", "--database", m_path });
        QVERIFY2(run.status == 0, qPrintable(run.err));
        run = runCliInProcess({ "elevator", "list", "--database", m_path });
        QCOMPARE(column(run.out, 1, 1).last(), QStringLiteral("新梯"));
        run = runCliInProcess({ "db", "upgrade", "--database", m_path });
        QCOMPARE(run.out, QStringLiteral("数据库已是最新（执行了 0 条升级语句）\n"));
    }

    // The program's start runs the same upgrade and tells what it did.
    void programStartRebuildsToo()
    {
        QVERIFY(writeFixture(m_path, fixture(false)));
        QVERIFY(Db::open(m_path));
        MessageBox::setRecording(true);
        QVERIFY(MainWindow::checkDatabase(nullptr));
        const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
        MessageBox::setRecording(false);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().caption, QStringLiteral("提示"));
        QVERIFY2(
            boxes.first().text.startsWith(QStringLiteral(
                "数据库已修复：\n升级前的数据库已复制到 "
                "%1.before-upgrade-20240305-060708\n已为表“CardRecord”重建整数键列 rid（3 行，次序不变）")
                                              .arg(m_path)),
            qPrintable(boxes.first().text));
        for (const TableDef& t : schemaTables())
            QVERIFY2(Db::columnNames(t.name).contains(QStringLiteral("rid")), qPrintable(t.name));
    }

    // Two elevators of one number: the unique index cannot be built, and no table is rebuilt.
    void rebuildThatCannotBeDoneLeavesTheFileAsItWas()
    {
        QVector<FixtureTable> tables = fixture(false);
        for (FixtureTable& t : tables)
            if (t.name == QLatin1String("controlinfo"))
                t.rows[2][0] = t.rows[0][0];
        QVERIFY(writeFixture(m_path, tables));

        const CliRun run = runCliInProcess({ "db", "upgrade", "--database", m_path });
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err,
            QStringLiteral("无法为表“controlinfo”重建整数键列 rid：“ControlNo”有重复的值，数据库未作改动\n"
                           "数据库未能完全修复\n"));
        QCOMPARE(run.out,
            QStringLiteral("升级前的数据库已复制到 %1.before-upgrade-20240305-060708\n").arg(m_path));
        Db::close();
        verifyUntouched(m_path, tables);
    }
};

QTEST_GUILESS_MAIN(TestKeylessUpgrade)
#include "tst_keyless_upgrade.moc"
