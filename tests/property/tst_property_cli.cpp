// liftcard-cli property ... and card issue property, run in process against an in-process
// card issuer.

#include "CliRun.h"
#include "InProcessIssuer.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

// Each test function gets its own issuer and a freshly initialised database file. Both are made in
// init and removed in cleanup, so numbering restarts at 65001 in every function.
class TestPropertyCli : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Made after the database in init and dropped before it is closed; card commands reach it only
    // through its portName passed as --port.
    std::unique_ptr<InProcessIssuer> m_issuer;

    // Every test function uses the same path, which is why cleanup deletes the file before the
    // next init creates it again.
    QString db() const { return m_dir.filePath(QStringLiteral("c.db")); }
    // args is taken by value because << appends to it. Every command is therefore pointed at this
    // test's database file.
    CliRun run(QStringList args, const QString& input = QString())
    {
        // input is handed to the command as its input text; add, edit and passwords read their
        // JSON record from it.
        return runCliInProcess(args << QStringLiteral("--database") << db(), input);
    }

private slots:
    void init()
    {
        // Creates the database through the CLI's own init command. The path is given directly
        // because run() is not used here.
        QVERIFY(runCliInProcess({ "db", "init", "--database", db() }).status == 0);
        m_issuer = std::make_unique<InProcessIssuer>();
        // The stored ComPort names no device, so a card command can find the issuer only through
        // an explicit --port; xqno is stored as 11 for the card writes.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), QStringLiteral("nowhere") },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
    }
    void cleanup()
    {
        // Teardown runs in the reverse order of init. The file is deleted afterwards so the next
        // init starts from an empty database.
        m_issuer.reset();
        Db::close();
        QFile::remove(db());
    }

    void registerCommands()
    {
        // The add carries no ID, so the register gives it the next free number (65001 in an empty
        // register), and the printed record carries that number back.
        CliRun r = run(
            { "property", "add" }, QStringLiteral(R"({"Name":"张三","Addr":"保安部","DisDay":"2019-5-6"})"));
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral(R"("ID":"65001")")));
        // Adding a taken number is refused. The register's message goes to the error stream with a
        // trailing newline.
        QCOMPARE(run({ "property", "add" }, QStringLiteral(R"({"ID":"65001"})")).err,
            QStringLiteral("输入的物业卡号已存在，请重新填写!\n"));
        // A day the month does not have is refused, and the rejected text is echoed inside the
        // quotes of the message.
        QCOMPARE(run({ "property", "edit" }, QStringLiteral(R"({"ID":"65001","DisDay":"2019-02-30"})")).err,
            QStringLiteral("有效期至“2019-02-30”不是有效的日期!\n"));
        // This edit carries only ID and Tel, yet the list below still shows the name and
        // department from the add, so an edit keeps the fields it does not mention.
        QCOMPARE(run({ "property", "edit" }, QStringLiteral(R"({"ID":"65001","Tel":"123"})")).status, 0);
        // The search column is named by its label and the match is exact. Each row is
        // tab-separated: number, name, phone, department, cancelled flag, zero-padded date and an
        // empty info cell.
        QCOMPARE(run({ "property", "list", "--search", "所属部门", "保安部" }).out,
            QStringLiteral("65001\t张三\t123\t保安部\t否\t2019-05-06\t\n"));
        // The record is printed as one JSON line with keys in sorted order. Disable is the text
        // "0", and the date comes back zero-padded from the add's unpadded input.
        QCOMPARE(run({ "property", "show", "65001" }).out,
            QStringLiteral(
                R"({"Addr":"保安部","DisDay":"2019-05-06","Disable":"0","ID":"65001","Name":"张三","Tel":"123","info":""})"
                "\n"));
        // Deleting a number that has no row is refused with a not-found message instead of
        // succeeding with nothing deleted.
        QCOMPARE(run({ "property", "delete", "65009" }).err, QStringLiteral("没有卡号为 65009 的物业卡\n"));
        QCOMPARE(run({ "property", "delete", "65001" }).status, 0);
        // After the only card is deleted, list prints nothing at all, not even a newline.
        QCOMPARE(run({ "property", "list" }).out, QString());
    }

    // A number that is no number reaches the register, which refuses it with its own message.
    void aNumberThatIsNoNumberGetsTheRegistersMessage_data()
    {
        // Each row pairs a command line with its input text; every row carries one number text
        // that does not parse as a number.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addRow("add") << QStringList { "property", "add" } << R"({"ID":"65a01"})";
        QTest::addRow("edit") << QStringList { "property", "edit" } << R"({"ID":"x"})";
        QTest::addRow("show") << QStringList { "property", "show", "6500x" } << "";
        QTest::addRow("delete") << QStringList { "property", "delete", "x" } << "";
        // Only the second entry of the comma-separated list is bad, yet the whole command is
        // expected to fail with the number message.
        QTest::addRow("cancel") << QStringList { "property", "cancel", "--cancelled", "65001,x" } << "";
        QTest::addRow("issue") << QStringList { "card", "issue", "property", "x" } << "";
    }
    void aNumberThatIsNoNumberGetsTheRegistersMessage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        // Card 65001 exists, so the edit, show, delete and cancel rows cannot fail for want of a
        // row; the bad number text is the only thing left to refuse.
        QCOMPARE(run({ "property", "add" }, QStringLiteral(R"({"Name":"A"})")).status, 0);
        const CliRun r = run(args, input);
        // Every command gives the same text and status 1, so the CLI passes the register's refusal
        // on unchanged.
        QCOMPARE(r.err, QStringLiteral("物业卡号必须是1到65535之间的整数!\n"));
        QCOMPARE(r.status, 1);
    }

    void cardsThroughTheGivenPort()
    {
        const QString port = m_issuer->portName();
        QCOMPARE(run({ "property", "add" }, QStringLiteral(R"({"Name":"A"})")).status, 0);
        QCOMPARE(run({ "property", "add" }, QStringLiteral(R"({"Name":"B"})")).status, 0);
        // One blank card is placed and stays on the reader through the issue, the cancel and the
        // second issue until removeCard below.
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));

        // --operator gives the operator name the issue is recorded under.
        CliRun r = run({ "card", "issue", "property", "65001", "--port", port, "--operator", "op" });
        QCOMPARE(r.out, QStringLiteral("制作成功！\n"));
        QCOMPARE(r.status, 0);

        // 65005 has no row, so the cancel command is refused with the not-found message for that
        // number.
        QCOMPARE(run({ "property", "cancel", "--cancelled", "65001,65005", "--port", port }).err,
            QStringLiteral("没有卡号为 65005 的物业卡\n"));
        QCOMPARE(run({ "property", "cancel", "--cancelled", "65001", "--port", port }).status, 0);
        // Both cards remain in number order; only 65001 shows 是, and its phone, department, date
        // and info cells are empty.
        QCOMPARE(
            run({ "property", "list" }).out, QStringLiteral("65001\tA\t\t\t是\t\t\n65002\tB\t\t\t否\t\t\n"));

        // Issuing a card whose register flag is cancelled stops with status 1 and asks the
        // question; --yes on the next call goes ahead.
        r = run({ "card", "issue", "property", "65001", "--port", port });
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("此信息已注销，是否继续发卡?（加 --yes 继续发卡）\n"));
        QCOMPARE(run({ "card", "issue", "property", "65001", "--yes", "--port", port }).status, 0);

        // Stored even though the card fails (no card on the reader).
        m_issuer->model().removeCard();
        // The PW array fills the call passwords in order from position 0, so the second entry,
        // "456", is expected at index 1.
        r = run({ "property", "passwords", "--port", port }, QStringLiteral(R"({"PW":["123","456"]})"));
        QCOMPARE(r.err, QStringLiteral("未检测到有效IC卡！\n"));
        QCOMPARE(r.status, 1);
        LocalSettings s;
        QVERIFY(LoadSettings(s));
        QCOMPARE(s.callPasswords[1], 456);
    }
};

QTEST_MAIN(TestPropertyCli)
#include "tst_property_cli.moc"
