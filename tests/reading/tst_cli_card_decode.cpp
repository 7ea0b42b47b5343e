/*
 * Runs the card decode command in process through cli, which takes the argument list and the text
 * fed as standard input, fills the output and error text and returns the exit code. An owner card
 * is decoded against owner and elevator rows put into a fresh database first. A time card looks
 * nothing up and must leave no database file behind. Malformed input or options must exit with 2,
 * print nothing to the output and name the problem in the error text.
 */
#include "CliRun.h"
#include "DbRows.h"
#include "db/Database.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An owner card of community 11, owner 123, elevators 3 and 5, marked as a copy; in lower
// case with a blank line at the end, as a person might paste it.
const QString kOwnerCard = QStringLiteral("0b00007b020305ffffffffffffffffff\n"
                                          "000AFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n"
                                          "000AFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n"
                                          "0506074105081E11FFFFFFFF00FFFFFF\n"
                                          "0180010000000000000000C9FFFFFFFF\n"
                                          "0500000000000000000000C9FFFFFFFF\n"
                                          "\n\n\n\n\n\n"
                                          "0000FFFFFFFFFFFFFFFFFFFFFFFFFFFF\n"
                                          "0100FFFFFFFFFFFFFFFFFFFFFFFFFFFF\n"
                                          "00010000000000000000000000000000\n\n");

} // namespace

// One temporary directory serves every test; each test names its own database file.
class TestCliCardDecode : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void ownerCardFromTheDatabase()
    {
        const QString db = m_dir.filePath(QStringLiteral("decode.db"));
        QVERIFY(Db::open(db));
        // Owner 123 is the number the card carries, with the name, phone, address and creation
        // fields the decoded text must echo.
        QVERIFY(insertRow(QStringLiteral("UserIcinfo"),
            { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("电话"), QStringLiteral("住址"),
                QStringLiteral("创建日期"), QStringLiteral("创建时间"), QStringLiteral("注销") },
            { QStringLiteral("123"), QStringLiteral("O'Brien 张"), QStringLiteral("138"),
                QStringLiteral("1栋"), QStringLiteral("2017-01-01"), QStringLiteral("08:00:00"),
                QStringLiteral("0") }));
        // Elevator 3 gets basement and top floor counts and an empty floor order, elevator 5 only
        // a floor order; the expected floor lines below come from these rows.
        QVERIFY(insertRow(QStringLiteral("controlinfo"),
            { QStringLiteral("ControlNo"), QStringLiteral("ControlName"), QStringLiteral("地下楼层"),
                QStringLiteral("顶层楼层"), QStringLiteral("楼层顺序") },
            { QStringLiteral("3"), QStringLiteral("一号梯"), QStringLiteral("2"), QStringLiteral("16"),
                QString() }));
        QVERIFY(insertRow(QStringLiteral("controlinfo"),
            { QStringLiteral("ControlNo"), QStringLiteral("ControlName"), QStringLiteral("楼层顺序") },
            { QStringLiteral("5"), QStringLiteral("二号梯"), QStringLiteral("B1,1,2") }));
        // Closed before the command runs, which opens the file itself from the --database path.
        Db::close();

        QString out, err;
        // Exit code 0 even though the error text below carries two warnings, so warnings do not
        // make the command fail.
        QCOMPARE(cli({ "card", "decode", "--database", db }, kOwnerCard, &out, &err), 0);
        QCOMPARE(out,
            QStringLiteral("读取的IC卡为：用户卡\n小区编号：11\n编号：123\n姓名：O'Brien 张\n电话：138\n"
                           "住址：1栋\n注销：已注销\n创建日期：2017-01-01\n创建时间：08:00:00\n"
                           "卡中次数：10\n有效日期：2007年6月5日\n星期控制： 一  日 \n"
                           "起始时间：8:5:00\n截止时间：17:30:59\n电梯名称：一号梯\n电梯编号：3\n"
                           "可用楼层： 1层 16层 -1层\n电梯名称：二号梯\n电梯编号：5\n可用楼层： B1层 2层\n"));
        QCOMPARE(err, QStringLiteral("此信息已注销\n此用户卡可能已被复制！！！\n"));
        Db::close();
    }

    void cardWithoutLookupsLeavesNoDatabase()
    {
        const QString db = m_dir.filePath(QStringLiteral("none.db"));
        QString out, err;
        QCOMPARE(cli({ "card", "decode", "--database", db },
                     QStringLiteral("0B00FFDC0AFFFFFFFFFFFFFFFFFFFFFF\n"), &out, &err),
            0);
        QCOMPARE(out, QStringLiteral("卡型为：时间卡\n"));
        QVERIFY(err.isEmpty());
        // The time card needs no owner or elevator lookup, so the database file named on the
        // command line is never created.
        QVERIFY(!QFileInfo::exists(db));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        const QString db = m_dir.filePath(QStringLiteral("bad.db"));
        // The second input line holds characters that are not hex digits, and the message names
        // that line.
        QTest::addRow("not hex") << QStringList { "card", "decode", "--database", db }
                                 << QStringLiteral("0B00FFDC0AFF\nXYZ\n") << QStringLiteral("第2行");
        // One line of 33 hex digits, one more than a block line of the card above.
        QTest::addRow("too long") << QStringList { "card", "decode", "--database", db }
                                  << QString(33, QLatin1Char('F')) << QStringLiteral("第1行");
        // Text on the seventeenth line after sixteen empty ones; the owner card above fits in
        // fifteen lines plus a trailing blank one.
        QTest::addRow("sixteen lines")
            << QStringList { "card", "decode", "--database", db }
            << QString(16, QLatin1Char('\n')) + QStringLiteral("FF\n") << QStringLiteral("十五行");
        QTest::addRow("unknown option")
            << QStringList { "card", "decode", "--port", "x" } << QString() << QStringLiteral("--port");
        QTest::addRow("database without name")
            << QStringList { "card", "decode", "--database" } << QString() << QStringLiteral("--database");
    }

    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(QString, message);
        QString out, err;
        // Exit code 2 for every bad input, with nothing written to the output.
        QCOMPARE(cli(args, input, &out, &err), 2);
        QVERIFY(out.isEmpty());
        QVERIFY2(err.contains(message), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestCliCardDecode)
#include "tst_cli_card_decode.moc"
