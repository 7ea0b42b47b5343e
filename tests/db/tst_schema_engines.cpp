// The schema on either engine: a new database gets every table, column, index and one config
// row from the same definitions; an upgrade mends what is missing; the engine's refusals read
// as the program's own words.

#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestSchemaEngines : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    TestDatabase m_db;

    QString freshDatabase() { return m_db.fresh(m_dir.filePath(QStringLiteral("schema.db"))); }
    static bool exec(const QString& sql)
    {
        QSqlQuery q(Db::connection());
        return q.exec(sql);
    }

private slots:
    void initTestCase() { LC_SKIP_WITHOUT_SERVER(); }
    void cleanup() { Db::close(); }

    void newDatabaseHasEveryTableColumnAndOneConfigRow()
    {
        QString openError;
        QVERIFY2(Db::open(freshDatabase(), &openError), qPrintable(openError));
        QCOMPARE(Db::tableNames(), schemaTableNames());
        for (const TableDef& t : schemaTables()) {
            const QStringList columns = Db::columnNames(t.name);
            QCOMPARE(columns.first(), QStringLiteral("rid"));
            QCOMPARE(columns.size(), 1 + t.baseColumns.size() + t.upgradeColumns.size());
        }
        QStringList executed;
        QString error;
        QVERIFY2(Db::upgradeSchema(&executed, &error), qPrintable(error));
        QCOMPARE(executed, QStringList());
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*), min(\"xqno\"), min(\"4851协议\") FROM \"config\""))
            && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("1"));
    }

    // Keys count on from the largest, also past a value longer than a varchar(20) of the
    // upgrade list: every value is text of any length.
    void keysAndLongTexts()
    {
        QVERIFY(Db::open(freshDatabase()));
        const QString remark = QString(300, QLatin1Char('x')) + QStringLiteral("'\"；");
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO \"用户发卡\" (\"控制器号\", \"卡ID\", \"备注\") VALUES ('1', 'A', '%1')")
                         .arg(QString(remark).replace(QLatin1Char('\''), QStringLiteral("''")))));
        QVERIFY(exec(QStringLiteral("INSERT INTO \"用户发卡\" (\"控制器号\", \"卡ID\") VALUES ('1', 'B')")));
        QSqlQuery q(Db::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT rid, \"备注\" FROM \"用户发卡\" ORDER BY rid")));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), remark);
        const qint64 first = q.value(0).toLongLong();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), first + 1);
    }

    void upgradeMendsWhatIsMissing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("executed");
        QTest::addColumn<QString>("mended");
        QTest::addRow("upgrade column")
            << "ALTER TABLE \"controlinfo\" DROP COLUMN \"顶层楼层\""
            << QStringList { "alter table controlinfo add 顶层楼层 varchar(20)" } << "";
        QTest::addRow("column of a mixed-case table")
            << "ALTER TABLE \"UserIcinfo\" DROP COLUMN \"PassDev\""
            << QStringList { "alter table usericinfo add PassDev varchar(20)" } << "";
        QTest::addRow("table") << "DROP TABLE \"RideRecord\"" << QStringList()
                               << "已重建缺失的表“RideRecord”";
        QTest::addRow("unique index")
            << "DROP INDEX \"uniq_5\"" << QStringList() << "已为表“用户发卡”的“控制器号、卡ID”重建唯一索引";
        QTest::addRow("config row") << "DELETE FROM \"config\"" << QStringList()
                                    << "已按默认值重建本地配置记录";
    }
    void upgradeMendsWhatIsMissing()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, executed);
        QFETCH(QString, mended);
        QVERIFY(Db::open(freshDatabase()));
        QVERIFY(exec(damage));
        const Db::SchemaReport report = Db::checkSchema();
        QVERIFY2(report.ok(), qPrintable(report.failures.join(QLatin1Char('\n'))));
        QCOMPARE(report.executed, executed);
        if (!mended.isEmpty())
            QVERIFY2(report.mended.contains(mended), qPrintable(report.mended.join(QLatin1Char('\n'))));
        const Db::SchemaReport again = Db::checkSchema();
        QCOMPARE(again.executed + again.mended + again.failures, QStringList());
    }

    // The engine's refusals in the program's words.
    void refusalsNameTheCause_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("text");
        QTest::addRow("duplicate") << "INSERT INTO \"用户发卡\" (\"控制器号\", \"卡ID\") VALUES ('1', 'A')"
                                   << "INSERT INTO \"用户发卡\" (\"控制器号\", \"卡ID\") VALUES ('1', 'A')"
                                   << "写入失败：“控制器号、卡ID”有重复的值";
        QTest::addRow("missing table") << "DROP TABLE \"wuyecard\""
                                       << "SELECT \"卡号\" FROM \"wuyecard\""
                                       << "写入失败：数据库缺少表“wuyecard”";
        QTest::addRow("missing column") << "ALTER TABLE \"wuyecard\" DROP COLUMN \"备注\""
                                        << "SELECT \"备注\" FROM \"wuyecard\""
                                        << "写入失败：数据库缺少列“备注”";
    }
    void refusalsNameTheCause()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, statement);
        QFETCH(QString, text);
        QVERIFY(Db::open(freshDatabase()));
        QVERIFY(exec(prepare));
        QSqlQuery q(Db::connection());
        QString error;
        QVERIFY(!Db::run(q, statement, {}, QStringLiteral("写入失败"), &error));
        QCOMPARE(error, text);
    }

    // Only "db init" and the window's first start fill an empty database; other commands refuse it.
    void emptyDatabaseIsRefusedUnlessCreated()
    {
        const QString location = freshDatabase();
        if (!Db::isServerLocation(location)) {
            QFile empty(location);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        QString error;
        QVERIFY(!Db::openExisting(location, &error));
        QVERIFY2(error.contains(QStringLiteral("是空的，不是卡数据库")), qPrintable(error));
        QVERIFY(Db::open(location, &error));
        Db::close();
        QVERIFY2(Db::openExisting(location, &error), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestSchemaEngines)
#include "tst_schema_engines.moc"
