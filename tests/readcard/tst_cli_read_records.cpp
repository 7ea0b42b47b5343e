// liftcard-cli card read-records against the in-process card issuer.

#include "CliRun.h"
#include "InProcessIssuer.h"
#include "SimRecordCard.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs the command-line tool in process against the database made here; the expected
// stderr shows port sim0 opening whenever an InProcessIssuer exists in that test.
class TestCliReadRecords : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;

private slots:
    void initTestCase()
    {
        m_db = m_dir.filePath(QStringLiteral("CardDbase.db"));
        QVERIFY(Db::open(m_db));
        QVERIFY(saveSetting(QStringLiteral("ComPort"), QStringLiteral("sim0")));
        // Closed again so that each run, which is given the path through --database, opens the
        // file itself.
        Db::close();
    }

    void rowsOfTheCardOnTheReader()
    {
        InProcessIssuer issuer;
        // The record area holds the five fixed bytes padded with five zero bytes, then one ride
        // from simRideRecord; the expected rows number them 1 and 2 in that order.
        QByteArray area = QByteArray::fromHex("03A402FDE8") + QByteArray(5, '\0');
        area += simRideRecord(2026, 12, 12, 9, 30, 7);
        issuer.model().placeCard(simRecordCard({ 1, 2, 3, 4 }, area));

        // Rows go to stdout, tab-separated with seven fields each. Port and progress lines go to
        // stderr only.
        const CliRun run = runCliInProcess({ "card", "read-records", "--database", m_db });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out,
            QStringLiteral("1\t2017-03-01 11:16\t\t物业卡乘梯\t65000\t\t\n"
                           "2\t2026-12-12 09:30\t\t用户卡乘梯\t7\t\t\n"));
        QCOMPARE(run.err, QStringLiteral("串口sim0:打开成功\n完成\n"));

        // Saved as tab-separated text with the list's seven heads.
        const QString file = m_dir.filePath(QStringLiteral("rides.tsv"));
        // With --output and --format tsv, the rows are written to the file instead, and stderr
        // gains the save line and the file's path.
        const CliRun saved = runCliInProcess(
            { "card", "read-records", "--database", m_db, "--output", file, "--format", "tsv" });
        QCOMPARE(saved.status, 0);
        QCOMPARE(saved.err, QStringLiteral("串口sim0:打开成功\n完成\n使用记录保存完成!\n") + file + "\n");
        QFile text(file);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QByteArray bytes = text.readAll();
        // The file begins with the three-byte UTF-8 byte order mark, so the text is compared from
        // byte 3 on. It is the header line followed by exactly what the first run printed.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)),
            QStringLiteral("序号\t时间\t电梯\t操作\t用户编号/扇区/状态\tUID/密码\t楼层\n") + run.out);
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("card");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("status");

        const QStringList read { "card", "read-records", "--database" };
        // Rows with card true place a card whose sector 40 has the blank key. Only the first row
        // reaches a read, so only it expects 读卡失败 from that key.
        QTest::addRow("sector 40 unreadable")
            << read + QStringList { m_db } << true << QStringLiteral("串口sim0:打开成功\n读卡失败\n") << 1;
        QTest::addRow("no card") << read + QStringList { m_db } << false
                                 << QStringLiteral("串口sim0:打开成功\n未找到卡\n") << 1;
        QTest::addRow("another port") << read + QStringList { m_db, "--port", "sim9" } << true
                                      << QStringLiteral("串口sim9:打开失败\n串口sim9不存在\n") << 1;
        // Usage errors exit with 2 and print the usage line. Failures while running exit with 1.
        QTest::addRow("unknown format") << read + QStringList { m_db, "--format", "csv" } << true
                                        << QStringLiteral("--format 应为 xlsx 或 tsv: csv\n")
                + "用法: liftcard-cli card read-records [--database PATH] [--port NAME] "
                  "[--save] [--format xlsx|tsv] [--output FILE]\n"
                                        << 2;
        // A missing database file is reported before any port line.
        QTest::addRow("no database") << read + QStringList { m_dir.filePath("none.db") } << true
                                     << QStringLiteral("数据库文件不存在：") + m_dir.filePath("none.db")
                + "\n" << 1;
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, card);
        QFETCH(QString, err);
        QFETCH(int, status);
        InProcessIssuer issuer;
        if (card) {
            SimCard records = simRecordCard({ 1, 2, 3, 4 }, simRideRecord(2026, 12, 12, 9, 30, 7));
            // Only sector 40's key is replaced, so the failure is on that sector.
            records.sectors[40].key = SimCard::kBlankKey;
            issuer.model().placeCard(records);
        }
        const CliRun run = runCliInProcess(args);
        QCOMPARE(run.status, status);
        // Each failure leaves stdout empty; every message goes to stderr.
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, err);
    }
};

QTEST_GUILESS_MAIN(TestCliReadRecords)
#include "tst_cli_read_records.moc"
