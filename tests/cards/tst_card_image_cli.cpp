// liftcard-cli card image: the JSON contract, run through runCli with buffers.

#include "CliRun.h"

#include <QTemporaryFile>
#include <QtTest>

namespace {

// Every case goes through this helper, so each run starts with the "card image" subcommand
// followed by the kind and its options; the input text is what the command reads when no --input
// file is named.
CliRun runCardImage(const QStringList& args, const QString& input = QString())
{
    return runCliInProcess(QStringList { QStringLiteral("card"), QStringLiteral("image") } + args, input);
}

// Builds a run of n copies of one character for writing long expected hex rows: F(20) is twenty
// 'F's and F(18, '0') is eighteen zeros.
QString F(int n, char c = 'F')
{
    return QString(n, QLatin1Char(c));
}

} // namespace

class TestCardImageCli : public QObject {
    Q_OBJECT

private slots:
    void ownerExampleFromStdin();
    void inputFile();
    void controlStates();
    void errors_data();
    void errors();
};

void TestCardImageCli::ownerExampleFromStdin()
{
    // The owner example is fed on standard input, with its numbers given as JSON strings, which
    // the command accepts as numbers.
    const CliRun run = runCardImage({ QStringLiteral("owner") },
        QStringLiteral(
            R"({"settings":{"xiaoquno":"11"},"ID":"123","UEnable":{"Times":"10","DisDay":"2017-10-30"},)"
            R"("Devs":[{"Num":"3","Floors":"0000000100000000...","PassNum":"0201"}],)"
            R"("addresses":["0100","FFFF","FFFF","FFFF","FFFF","FFFF","FFFF","FFFF"]})"));
    // A successful run writes nothing to standard error and exits with status zero.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // The expected image has fifteen rows: the five listed here, seven identical rows from the
    // loop, then two more rows and an empty last row.
    QStringList expected { "000B007B0203" + F(20), "000A" + F(28), "000A" + F(28),
        "1E0A110000000000FFFFFFFF00FFFFFF", "01" + F(18, '0') + "00C9FFFFFFFF" };
    // Slots two to eight, which the example leaves without an elevator, all give the same row.
    for (int slot = 2; slot <= 8; ++slot)
        expected << F(20, '0') + F(12);
    expected << "0000" + F(28) << "0100" + F(28) << QString();
    // Rows are joined by newlines and the output ends with one more newline, so the empty last row
    // shows as a blank line before the end.
    QCOMPARE(run.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestCardImageCli::inputFile()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // Here numbers appear as JSON numbers as well as strings, and the data comes from a file named
    // by --input instead of from standard input.
    file.write(R"({"settings":{"xiaoquno":11},"Num":3,"TOpen":"5","TPress":"1","TPublic":"5","TUnion":"120",)"
               R"("FDown":"1","FTop":"18","FPub":"1","NowDate":"2017-09-19","NowTime":"14:05:00"})");
    file.close();
    const CliRun run
        = runCardImage({ QStringLiteral("elevator-number"), QStringLiteral("--input"), file.fileName() });
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    // Splitting fifteen newline-terminated rows gives sixteen parts, the last one empty; only rows
    // one and two and the empty row twelve are checked.
    QCOMPARE(lines.size(), 16); // fifteen lines and the end of the last
    QCOMPARE(lines.at(0), QStringLiteral("000BFFFE010305010578110913020E05"));
    QCOMPARE(lines.at(1), QStringLiteral("0112010A0A0AFFFFFFFFFFFFFFFFFFFF"));
    QCOMPARE(lines.at(12), QString());
}

void TestCardImageCli::controlStates()
{
    // Ticks, chooser indexes, edit texts and lists under their control names.
    const CliRun timed = runCardImage({ QStringLiteral("timed-control") },
        QStringLiteral(R"({"settings":{"xiaoquno":"11"},"Yzweek":[false,false,true,false,false,false,true],)"
                       R"("Yzstime":"08:30:00","Yzetime":"17:45:00","Tmainfloor":true,"floorBits":")")
            + F(80, '1') + QStringLiteral("\"}"));
    QCOMPARE(timed.status, 0);
    // section(..., 1, 1) picks the second row alone; the floor bits given above are eighty '1'
    // characters.
    QCOMPARE(timed.out.section(QLatin1Char('\n'), 1, 1), QStringLiteral("111E082D1100") + F(20));

    // The cancelled card numbers are decimal strings; each appears in the second row as four hex
    // digits, so 65001 becomes FDE9.
    const CliRun cancel = runCardImage({ QStringLiteral("property-cancel") },
        QStringLiteral(R"({"settings":{"xiaoquno":"11"},"yzxwycardlv":["1","2","65001"]})"));
    QCOMPARE(cancel.status, 0);
    QCOMPARE(cancel.out.section(QLatin1Char('\n'), 0, 1),
        QStringLiteral("000BFFA507") + F(23) + QStringLiteral("\n00010002FDE9") + F(20));

    const CliRun clear = runCardImage({ QStringLiteral("clear") },
        QStringLiteral(R"({"settings":{"xiaoquno":"11"},"Crb1":true,"Crb5":true})"));
    QCOMPARE(clear.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("000BFFDC08FFFFFF11FFFFFF11FFFFFF"));

    const CliRun time = runCardImage({ QStringLiteral("time") },
        QStringLiteral(R"({"settings":{"xiaoquno":"11"},"now":"2017-09-19 14:05:00"})"));
    QCOMPARE(time.out.section(QLatin1Char('\n'), 0, 0), QStringLiteral("000BFFDC0A00050E13091102FFFFFFFF"));

    // A wipe needs no fields, not even the community setting, and gives twelve rows of all F
    // followed by three empty rows.
    const CliRun wipe = runCardImage({ QStringLiteral("wipe") }, QStringLiteral("{}"));
    QCOMPARE(wipe.status, 0);
    QCOMPARE(wipe.out, (QStringList(12, F(32)) + QStringList(3, QString())).join(QLatin1Char('\n')) + "\n");
}

void TestCardImageCli::errors_data()
{
    // Each row gives the arguments after "card image", the input, the expected exit status and a
    // piece of text that standard error must contain.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addRow("bad field") << QStringList { "owner" } << R"({"settings":{"xiaoquno":"11"},"ID":"abc"})"
                               << 1 << "卡号必须是0到65535之间的整数";
    // An empty object has no settings at all, so the community number is missing.
    QTest::addRow("missing community") << QStringList { "switch" } << "{}" << 1 << "小区号";
    QTest::addRow("community no number") << QStringList { "switch" } << R"({"settings":{"xiaoquno":"1a"}})"
                                         << 1 << "小区号不是有效的数字：“1a”";
    // 65536 is one past what four hex digits hold, so it is refused rather than cut to its low
    // bits.
    QTest::addRow("community beyond two bytes")
        << QStringList { "switch" } << R"({"settings":{"xiaoquno":65536}})" << 1
        << "小区号必须是0到65535之间的整数";
    QTest::addRow("password no number")
        << QStringList { "property-password" } << R"({"settings":{"xiaoquno":11,"PW":["1","x2"]}})" << 1
        << "物业密码2不是有效的32位整数：“x2”";
    QTest::addRow("elevator slot no number")
        << QStringList { "owner" } << R"({"settings":{"xiaoquno":11},"ID":"1","Devs":[{"Num":"3a"}]})" << 1
        << "电梯1控制器号不是有效的数字：“3a”";
    QTest::addRow("blacklist owner no number")
        << QStringList { "owner-blacklist" }
        << R"({"settings":{"xiaoquno":11},"KZQList":"3","KZQHMDlist":[1,"二"]})" << 1
        << "黑名单业主编号不是有效的数字：“二”";
    QTest::addRow("blacklist owner beyond two bytes")
        << QStringList { "owner-blacklist" }
        << R"({"settings":{"xiaoquno":11},"KZQList":"3","KZQHMDlist":[65536]})" << 1 << "黑名单业主编号";
    QTest::addRow("property card no number")
        << QStringList { "property" } << R"({"settings":{"xiaoquno":11},"ID":"6500x"})" << 1
        << "卡号不是有效的数字：“6500x”";
    QTest::addRow("cancel list no number")
        << QStringList { "property-cancel" } << R"({"settings":{"xiaoquno":11},"yzxwycardlv":["1",""]})" << 1
        << "已注销物业卡号不是有效的数字：“”";
    QTest::addRow("no chooser") << QStringList { "function" } << R"({"settings":{"xiaoquno":"11"}})" << 1
                                << "未选择用户卡类型";
    // Status 1 marks bad data, an unreadable file or unparseable JSON; status 2 marks a usage
    // error such as an unknown or missing kind.
    QTest::addRow("not JSON") << QStringList { "switch" } << "[1,2" << 1 << "JSON";
    QTest::addRow("unknown kind") << QStringList { "bogus" } << "{}" << 2 << "未知的卡类型: bogus";
    QTest::addRow("no kind") << QStringList {} << "{}" << 2 << "用法";
    // The input text is empty because the file named by --input would be read instead, and here
    // that file cannot be opened.
    QTest::addRow("missing file") << QStringList { "switch", "--input", "/nonexistent/card.json" } << "" << 1
                                  << "无法打开输入文件";
}

void TestCardImageCli::errors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    QFETCH(int, status);
    QFETCH(QString, message);
    const CliRun run = runCardImage(args, input);
    QCOMPARE(run.status, status);
    // A failing run writes nothing to standard output, so no partial image reaches the caller.
    QCOMPARE(run.out, QString());
    // When the check fails, the whole error text is printed to show what was written instead.
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCardImageCli)
#include "tst_card_image_cli.moc"
