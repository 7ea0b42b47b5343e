// liftcard-cli owner: an owner added with floor names and read back, edited, listed, searched,
// refused and deleted; the register exported and imported into another database.

#include "CliRun.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

// Each test works on c.db in one temporary directory through liftcard-cli run in process.
class TestOwnerCli : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;

    // Appends --database, so every command in a test uses this test's database.
    CliRun run(QStringList args, const QString& input = QString())
    {
        args << QStringLiteral("--database") << m_db;
        return runCliInProcess(args, input);
    }

    // Writes the bytes into the temporary directory and returns the path even when the file could
    // not be opened.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private slots:
    void init()
    {
        m_db = m_dir.filePath(QStringLiteral("c.db"));
        QFile::remove(m_db);
        // Removing the mapping file that an earlier import left next to the database keeps its
        // columns from carrying over.
        QFile::remove(m_db + QStringLiteral(".owner-columns.json")); // the remembered mapping
        QCOMPARE(runCliInProcess({ "db", "init", "--database", m_db }).status, 0);
        // Elevator 1, A梯, with 2 basements and a top floor of 16. The refusals and the import rows
        // test floors and elevator numbers against it.
        QCOMPARE(run({ "elevator", "add", "--num", "1", "--name", "A梯", "--top", "16", "--basements", "2" })
                     .status,
            0);
    }
    void cleanup() { Db::close(); }

    void addShowEditListDelete()
    {
        const QString input
            = QStringLiteral(R"({"Name":"张三","Addr":"1栋","UEnable":{"Times":"10","EnWeek":"1000001",)"
                             R"("EnTime":{"flg":"1","TStart":"08:00:00","TEnd":"18:00:00"}},)"
                             R"("Devs":[{"Num":"1","floors":["1","16","-1"],"PassNum":"0201"}]})");
        // Without an ID the new owner gets card number 1.
        CliRun r = run({ "owner", "add" }, input);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("用户信息保存成功!\n卡号：1\n"));

        r = run({ "owner", "show", "1" });
        QCOMPARE(r.status, 0);
        const QJsonObject shown = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonObject slot = shown.value("Devs").toArray().at(0).toObject();
        QCOMPARE(slot.value("Floors").toString(),
            QStringLiteral("00000001100000000000000100000000") + QString(32, QLatin1Char('0')));
        QCOMPARE(slot.value("floors").toArray(), (QJsonArray { "1", "16", "-1" }));
        QCOMPARE(slot.value("Name").toString(), QStringLiteral("A梯"));
        // PassNum keeps its leading zero as text.
        QCOMPARE(slot.value("PassNum").toString(), QStringLiteral("0201")); // the digits as typed
        QCOMPARE(shown.value("UEnable").toObject().value("Enable").toString(), QStringLiteral("1"));

        // An edit changes only the keys it gives.
        QCOMPARE(run({ "owner", "edit" }, R"({"ID":"1","Tel":"123"})").status, 0);
        r = run({ "owner", "list" });
        // The list writes one tab-separated line per owner, with the weekdays and times from the
        // limits.
        QCOMPARE(r.out, QStringLiteral("1\t张三\t1栋\t123\t否\t10\t\t一 日 \t08:00:00\t18:00:00\n"));
        r = run({ "owner", "list", "--search", "姓名", "张" });
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString());

        QCOMPARE(run({ "owner", "delete", "1" }).status, 0);
        // A second delete of the same owner fails with status 1 and names the card number.
        r = run({ "owner", "delete", "1" });
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("没有卡号为1的用户!\n"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::addRow("unknown elevator") << QStringList { "owner", "add" } << R"({"Devs":[{"Num":"9"}]})"
                                          << "没有编号为9的电梯!";
        // 17 is above the top floor of elevator 1, which is 16.
        QTest::addRow("floor not of the elevator")
            << QStringList { "owner", "add" } << R"({"Devs":[{"Num":"1","floors":["17"]}]})"
            << "楼层“17”";
        // Card numbers must lie from 1 to 65535, so 70000 is refused.
        QTest::addRow("number out of range")
            << QStringList { "owner", "add" } << R"({"ID":"70000","Devs":[{"Num":"1","floors":["1"]}]})"
            << "卡号必须是1到65535之间的整数!";
        QTest::addRow("no elevator") << QStringList { "owner", "add" } << R"({"Name":"x"})"
                                     << "请为此用户添加可用电梯!";
        QTest::addRow("an elevator without floors")
            << QStringList { "owner", "add" } << R"({"Devs":[{"Num":"1"}]})"
            << "A梯的楼层不能为空,请添加!";
        QTest::addRow("a floor given as 1.5")
            << QStringList { "owner", "add" } << R"({"Devs":[{"Num":"1","floors":[1.5]}]})"
            << "楼层“1.5”";
        QTest::addRow("a name that is no text")
            << QStringList { "owner", "add" } << R"({"Name":true,"Devs":[{"Num":"1","floors":["1"]}]})"
            << "“Name”必须是文本或数字!";
        QTest::addRow("edit of a missing owner") << QStringList { "owner", "edit" } << R"({"ID":"5"})"
                                                 << "没有卡号为5的用户!";
        QTest::addRow("not JSON") << QStringList { "owner", "add" } << "[1]"
                                  << "输入不是一个JSON对象";
        QTest::addRow("empty search") << QStringList { "owner", "list", "--search", "住址", "" } << ""
                                      << "请先输入住址!";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(QString, message);
        const CliRun r = run(args, input);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // After every refusal the list is still empty, so nothing was saved in part.
        QCOMPARE(run({ "owner", "list" }).out, QString());
    }

    // The export of one database, checked by a dry run and imported into another, lists the same.
    void exportImportsIntoAnotherDatabase()
    {
        QCOMPARE(run({ "owner", "add" },
                     R"({"Name":"张三","Devs":[{"Num":"1","floors":["1","-2"],"PassNum":"0201"}]})")
                     .status,
            0);
        QCOMPARE(
            run({ "owner", "add" },
                R"({"ID":"9","Name":"李四","UEnable":{"Times":"3"},"Devs":[{"Num":"1","floors":["16"]}]})")
                .status,
            0);
        // The list is taken before export so that it can be compared with the list after the
        // import.
        const QString list = run({ "owner", "list" }).out;
        const QString sheet = m_dir.filePath(QStringLiteral("业主.tsv"));
        CliRun r = run({ "owner", "export", "--format", "tsv", "--output", sheet });
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("业主信息导出成功!\n") + sheet + QLatin1Char('\n'));

        // cleanup then init makes a new database with the same elevator and removes any remembered
        // mapping.
        cleanup();
        init(); // another database with the same elevator
        r = run({ "owner", "import", sheet, "--dry-run" });
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("表头：第1行（编码 UTF-8）\nA列“卡号” → 卡号\n")),
            qPrintable(r.out));
        QVERIFY(r.out.endsWith(QStringLiteral("可以导入2个业主。\n")));
        // A dry run only reports the header, the column mapping and the count; it writes no owner.
        QCOMPARE(run({ "owner", "list" }).out, QString());
        r = run({ "owner", "import", sheet });
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.endsWith(QStringLiteral("已导入2个业主。\n")));
        QCOMPARE(run({ "owner", "list" }).out, list);
    }

    // A mapping file and an encoding given by hand; the faults of the file, the mapping and the rows.
    void importOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        // The header "住户" is not a known column; only the mapping file turns it into 姓名.
        const QByteArray plain = "住户,电梯,楼层\n张三,1,1\n";
        const QByteArray gbk = QStringEncoder("GB18030").encode(QStringLiteral("姓名,电梯,楼层\n张三,1,1\n"));
        QTest::addRow("mapping file")
            << QStringList { "--mapping", "mapping.json" } << plain << 0 << "A列“住户” → 姓名";
        // The sheet is encoded as GB18030, and asking for GBK reports that encoding as GB18030.
        QTest::addRow("encoding given")
            << QStringList { "--encoding", "GBK" } << gbk << 0 << "（编码 GB18030）";
        QTest::addRow("unknown encoding")
            << QStringList { "--encoding", "big5" } << plain << 1 << "不支持的编码“big5”";
        // The sheet itself is passed as the mapping file, so the mapping cannot be read as a JSON
        // object.
        QTest::addRow("bad mapping") << QStringList { "--mapping", "sheet.csv" } << plain << 1
                                     << "列对应不是一个JSON对象";
        // Elevator 9 does not exist; the error names row 2 and the first elevator column.
        QTest::addRow("bad row") << QStringList() << QByteArray("姓名,电梯,楼层\n张三,9,1\n") << 1
                                 << "第2行 电梯1: 没有编号或名称为“9”的电梯!";
        // An empty sheet means no file is written, so the import is pointed at none.csv, which
        // does not exist.
        QTest::addRow("no file") << QStringList { "--encoding", "utf-8" } << QByteArray() << 1
                                 << "文件不存在";
    }
    void importOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, sheet);
        QFETCH(int, status);
        QFETCH(QString, output);
        // The mapping file is written for every row, even where no option uses it.
        file(QStringLiteral("mapping.json"), R"({"住户": "姓名"})");
        const QString path = sheet.isEmpty() ? m_dir.filePath(QStringLiteral("none.csv"))
                                             : file(QStringLiteral("sheet.csv"), sheet);
        // Option values that end in .json or .csv become paths in the temporary directory.
        for (QString& o : options)
            if (o.endsWith(QLatin1String(".json")) || o.endsWith(QLatin1String(".csv")))
                o = m_dir.filePath(o);
        const CliRun r = run(QStringList { "owner", "import", path, "--dry-run" } + options);
        QCOMPARE(r.status, status);
        // Success is checked on standard output and failure on standard error.
        QVERIFY2((status == 0 ? r.out : r.err).contains(output), qPrintable(r.out + r.err));
    }
};

QTEST_GUILESS_MAIN(TestOwnerCli)
#include "tst_owner_cli.moc"
