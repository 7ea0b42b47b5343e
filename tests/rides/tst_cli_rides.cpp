// liftcard-cli rides: a record card's rides kept from the in-process card issuer, and the
// stored rides listed, counted and drawn.

#include "CliRun.h"
#include "InProcessIssuer.h"
#include "RideFixture.h"
#include "SimRecordCard.h"
#include "db/Settings.h"

#include <QImage>
#include <QtTest>

// Every test shares the one database file that initTestCase builds, so later tests also see rides
// that earlier ones keep. For example, the two rides imported on 2026-12-20 are left out of the
// statistics only because those queries end at 2026-12-15.
class TestCliRides : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The database path sits inside m_dir, so the file goes away when the temporary directory is
    // destroyed.
    QString m_db;

private slots:
    void initTestCase()
    {
        m_db = m_dir.filePath(QStringLiteral("CardDbase.db"));
        // fillRides also fixes the clock at 2027-01-02 08:00. That moment is not reset until
        // cleanupTestCase, so it is the reading time that every kept ride shows, including the
        // imported one listed at the end of the import test.
        QVERIFY(fillRides(m_db));
        // The stored port name is the one the command reports opening, which is why each import
        // error begins with "串口sim0:打开成功".
        QVERIFY(saveSetting(QStringLiteral("ComPort"), QStringLiteral("sim0")));
        // The connection is closed so that each in-process command run opens the file named by
        // --database itself.
        Db::close();
    }
    void cleanupTestCase() { Clock::setNowForTesting({}); }

    void importKeepsTheRidesOnceUnderTheRememberedElevator()
    {
        InProcessIssuer issuer;
        // There are two rides on 2026-12-20: owner 7 at 07:05 and owner 1 at 07:06. The owner
        // filter at the end of the test keeps only the first.
        const QByteArray area = simRideRecord(2026, 12, 20, 7, 5, 7) + simRideRecord(2026, 12, 20, 7, 6, 1);
        issuer.model().placeCard(simRecordCard({ 0xA1, 0xB2, 0xC3, 0xD4 }, area));
        const QStringList import { "rides", "import", "--database", m_db };

        CliRun run = runCliInProcess(import);
        // The fixture kept rides only for cards 01020304 and 0A0B0C0D, so card A1B2C3D4 has no
        // remembered elevator and status 1 is expected.
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err,
            QStringLiteral(
                "串口sim0:打开成功\n记录卡A1B2C3D4没有记住的电梯，请用 --elevator 指定采集的电梯\n"));

        // The fixture registers only elevators 3 and 5, so 4 is refused even though it is a plain
        // number.
        run = runCliInProcess(import + QStringList { "--elevator", "4" });
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("串口sim0:打开成功\n电梯编号4不存在！\n"));

        run = runCliInProcess(import + QStringList { "--elevator", "5" });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("记录卡A1B2C3D4（电梯5）：新增乘梯记录2条\n"));
        // Run again without --elevator, the card now resolves to elevator 5 from the previous
        // import, and both rides already exist, so nothing new is added.
        run = runCliInProcess(import);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("记录卡A1B2C3D4（电梯5）：新增乘梯记录0条\n"));

        run = runCliInProcess(
            { "rides", "list", "--database", m_db, "--from", "2026-12-20", "--owner", "7" });
        QCOMPARE(run.status, 0);
        // The fields are time, elevator, operation, owner number, two empty fields and the reading
        // time taken from the fixed clock.
        QCOMPARE(run.out, QStringLiteral("2026-12-20 07:05\t5\t用户卡乘梯\t7\t\t\t2027-01-02 08:00:00\n"));
    }

    void statsAsTextAndTabSeparated()
    {
        CliRun run = runCliInProcess({ "rides", "stats", "--by", "elevator", "--database", m_db, "--from",
            "2026-12-01", "--to", "2026-12-15" });
        QCOMPARE(run.status, 0);
        // From the 1st to the 15th, elevator 3 has 00:00, 08:15 and 12:00, while 23:59 on the 31st
        // is outside the range. Elevator 5 has only 08:30 on the 15th, because the November ride
        // falls before --from and the imported rides fall after --to.
        QCOMPARE(run.out, QStringLiteral("3  3\n5  1\n"));
        run = runCliInProcess({ "rides", "stats", "--by", "hour", "--format", "tsv", "--database", m_db,
            "--to", "2026-12-15", "--elevator", "3" });
        QCOMPARE(run.status, 0);
        // With no --from, the November ride is not excluded, but it belongs to elevator 5.
        // Elevator 3 therefore gives hours 00, 08 and 12 once each, under a tab-separated header
        // row.
        QCOMPARE(run.out, QStringLiteral("时\t乘梯次数\n00\t1\n08\t1\n12\t1\n"));
    }

    void chartSavedAsPng_data()
    {
        QTest::addColumn<QString>("by");
        // There is one data row per chart kind, and the row name is the --by value itself.
        for (const char* by : { "day", "hour", "elevator", "idle" })
            QTest::addRow("%s", by) << QString::fromLatin1(by);
    }

    void chartSavedAsPng()
    {
        QFETCH(QString, by);
        const QString file = m_dir.filePath(by + QStringLiteral(".png"));
        const CliRun run = runCliInProcess({ "rides", "chart", "--by", by, "--output", file, "--database",
            m_db, "--from", "2026-12-01", "--to", "2026-12-31" });
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("图表保存成功!\n") + file + "\n");
        const QImage image(file);
        // Every chart kind is saved at the same 1200 by 700 pixels.
        QCOMPARE(image.size(), QSize(1200, 700));
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("status");
        // Malformed arguments end with status 2, while the unwritable output file further down is
        // a failure while running and ends with status 1.
        QTest::addRow("date") << QStringList { "rides", "list", "--from", "2026-13-01" }
                              << QStringLiteral("--from 应为日期 yyyy-MM-dd: 2026-13-01\n") << 2;
        QTest::addRow("range") << QStringList { "rides", "list", "--from", "2026-12-02", "--to",
            "2026-12-01" } << QStringLiteral("截止日期不能早于起始日期！\n")
                               << 2;
        QTest::addRow("elevator") << QStringList { "rides", "stats", "--by", "day", "--elevator", "A" }
                                  << QStringLiteral("电梯编号应为数字\n") << 2;
        // The output folder does not exist, so the chart cannot be written and nothing is printed
        // on standard output.
        QTest::addRow("unwritable chart")
            << QStringList { "rides", "chart", "--by", "day", "--output", "/nonexistent/rides.png" }
            << QStringLiteral("无法写入文件：/nonexistent/rides.png（文件夹不存在）\n") << 1;
    }

    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        QFETCH(int, status);
        // --database is appended after the row's own arguments, so every refused case runs against
        // the fixture file.
        const CliRun run = runCliInProcess(args + QStringList { "--database", m_db });
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, status);
        QCOMPARE(run.out, QString());
    }
};

QTEST_MAIN(TestCliRides)
#include "tst_cli_rides.moc"
