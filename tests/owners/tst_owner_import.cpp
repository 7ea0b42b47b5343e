// Owners imported from a spreadsheet and exported as one: the register exported and imported
// into an empty database gives every owner back; the dry run names each bad row by the sheet's
// row and column; numbers are proposed for rows without one; the import adds all rows or none;
// headers are recognised, mapped by hand and remembered.

#include "OwnerFixtures.h"

#include "db/Database.h"
#include "registers/OwnerImport.h"
#include "registers/OwnerSheet.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A slot of the elevator of that number as the register holds it, with the floors named.
OwnerElevator slotWith(int number, const QStringList& floors)
{
    Elevator e;
    ElevatorRegister::LoadElevator(number, e);
    OwnerElevator slot = OwnerRegister::slotFor(e);
    FloorSet set;
    OwnerRegister::floorsFromNames(slot, floors, &set);
    slot.floors = set;
    return slot;
}

// The owners a community may hold: limits of every kind, two elevators, one with a floor order
// of its own, a room number with a leading zero, a password, remarks, quotes in a name.
QVector<Owner> community()
{
    Owner a = fixtureOwner(QStringLiteral("1"), QStringLiteral("张三"));
    a.limits.validUntil = QDate(2027, 1, 31);
    a.limits.useCount = 10;
    a.password = 123456;
    a.remarks = QStringLiteral("业委会");
    a.elevators[0] = slotWith(1, { "1", "16", "-1" });
    a.elevators[0].roomNumber = QStringLiteral("0201");
    Owner b = fixtureOwner(QStringLiteral("300"), QStringLiteral("O'Neil \"李\""));
    b.limits.timeWindow = { true, QTime(7, 0), QTime(22, 30) };
    b.limits.weekdays = { true, true, true, true, true, false, false };
    b.limits.useCount = 0;
    b.elevators[0] = slotWith(1, { "-2" });
    b.elevators[1] = slotWith(2, { "-2", "6" });
    Owner c = fixtureOwner(QStringLiteral("65535"), QStringLiteral("王五"));
    c.address.clear();
    c.phone.clear();
    c.elevators[0] = slotWith(2, { "1" });
    return { a, b, c };
}

// Every field the sheet carries, as the register gives it back.
QString fields(const Owner& o)
{
    QStringList f { QString::number(o.number), o.password ? QString::number(*o.password) : "-", o.name,
        o.phone, o.address, o.remarks, o.limits.validUntil.toString(Qt::ISODate),
        o.limits.useCount ? QString::number(*o.limits.useCount) : "-",
        QString::number(o.limits.timeWindow.enabled), o.limits.timeWindow.start.toString(),
        o.limits.timeWindow.end.toString(), OwnerRegister::weekdayCell(o.limits.weekdays) };
    for (const OwnerElevator& e : o.elevators)
        f << numberText(e.number) << e.name << (e.floors ? e.floors->text() : QString()) << e.roomNumber;
    return f.join(QLatin1Char('|'));
}

} // namespace

class TestOwnerImport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_databases = 0;

    void openEmptyDatabase()
    {
        Db::close();
        QVERIFY(Db::open(m_dir.filePath(QStringLiteral("c%1.db").arg(++m_databases))));
        QVERIFY(ElevatorRegister::addElevator(fixtureElevator("1", "A梯", "16", "2")));
        QVERIFY(
            ElevatorRegister::addElevator(fixtureElevator("2", "B梯", "64", "0", "-2,-1,1,2,3,4,5,0,0,6")));
    }

    QString sheetFile(const QStringList& lines)
    {
        const QString path = m_dir.filePath(QStringLiteral("s%1.csv").arg(++m_databases));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return path;
    }

    OwnerImport::Source source(const QStringList& lines)
    {
        OwnerImport::Source s;
        QString error;
        if (!OwnerImport::open(sheetFile(lines), QString(), &s, &error))
            qWarning() << error;
        return s;
    }

    static QStringList problems(const OwnerImport::DryRun& run)
    {
        QStringList out;
        for (const OwnerImport::Problem& p : run.problems)
            out << p.text();
        return out;
    }

private slots:
    void init() { openEmptyDatabase(); }
    void cleanup() { Db::close(); }

    void exportImportsBackUnchanged_data()
    {
        QTest::addColumn<bool>("tsv");
        QTest::addRow("xlsx") << false;
        QTest::addRow("tsv") << true;
    }
    void exportImportsBackUnchanged()
    {
        QFETCH(bool, tsv);
        QStringList before;
        for (const Owner& o : community()) {
            QString error;
            QVERIFY2(OwnerRegister::SaveOwner(o, SaveMode::Add, &error) == OwnerRegister::SaveResult::Saved,
                qPrintable(error));
            Owner stored;
            QVERIFY(OwnerRegister::LoadOwner(o.number, stored));
            before << fields(stored);
        }
        const QString file = m_dir.filePath(tsv ? QStringLiteral("业主.tsv") : QStringLiteral("业主.xlsx"));
        QString message, error;
        QVERIFY2(OwnerImport::exportOwners(tsv, file, &message, &error), qPrintable(error));
        QCOMPARE(message, QStringLiteral("业主信息导出成功!\n") + file);

        openEmptyDatabase();
        OwnerImport::Source s;
        QVERIFY2(OwnerImport::open(file, QString(), &s, &error), qPrintable(error));
        QCOMPARE(s.headers, OwnerSheet::heads(2)); // up to the highest slot an owner uses
        QVERIFY2(OwnerImport::import(s, &message, &error), qPrintable(error));
        QCOMPARE(message, QStringLiteral("已导入3个业主。"));
        QStringList after;
        for (const Owner& o : community()) {
            Owner stored;
            QVERIFY(OwnerRegister::LoadOwner(o.number, stored));
            after << fields(stored);
        }
        QCOMPARE(after, before);
    }

    // Every bad row is named with the sheet's row (an empty row and the header counted) and the
    // column, and nothing is imported.
    void dryRunNamesEveryBadRow()
    {
        QVERIFY(OwnerRegister::SaveOwner(fixtureOwner("5", "已有"), SaveMode::Add)
            == OwnerRegister::SaveResult::Saved);
        const OwnerImport::Source s = source({
            "卡号,姓名,有效日期,有效次数,星期,起始时间,电梯,楼层,门牌号,电梯2,楼层2", // row 1
            "1,甲,2027-01-31 00:00:00,10,,,1,1 16 -1,0201,,", // fine
            "", // row 3, empty
            "5,已有,,,,,1,1,,,",
            "2,乙,2027-02-30,,,,1,1,,,",
            "3,丙,,10000,,,1,1,,,",
            "4,丁,,,,,9,1,,,",
            "6,戊,,,,,A梯,17,,,",
            "1,己,,,,,1,1,,,",
            "7,庚,,,,,1,,,,",
            "8,辛,,,,,1,1,70000,,",
            "9,壬,,,,,1,1,,,3",
            "70000,癸,,,,,1,1,,,",
            "10,子,,,一 二 八,08:00,1,1,,,",
            "11,丑,,,一,8点,1,1,,,",
        });
        const OwnerImport::DryRun run = OwnerImport::dryRun(s);
        QCOMPARE(problems(run),
            QStringList({
                "第4行 卡号: 输入的业主卡号已存在，请重新填写!",
                "第5行 有效日期: “2027-02-30”不是有效的日期(年-月-日)!",
                "第6行 有效次数: 有效次数必须是0到9999之间的整数!",
                "第7行 电梯1: 没有编号或名称为“9”的电梯!",
                "第8行 楼层1: 电梯A梯没有楼层“17”",
                "第9行 卡号: 卡号1重复!（与第2行相同）",
                "第10行 楼层1: A梯的楼层不能为空,请添加!",
                "第11行 门牌号1: A梯的门牌号必须是0到65535之间的整数!",
                "第12行 电梯2: 填写了楼层或门牌号，却没有填写电梯!",
                "第13行 卡号: 卡号必须是1到65535之间的整数!",
                "第14行 星期: 星期只能填写一、二、三、四、五、六、日!",
                "第15行 起始时间: 起始时间不是有效的时间(时:分:秒)!",
            }));
        QCOMPARE(run.report().last(), QStringLiteral("发现12处问题，未导入任何业主。"));
        QString message, error;
        QVERIFY(!OwnerImport::import(s, &message, &error));
        QVERIFY(error.contains(QStringLiteral("第4行 卡号")));
        QCOMPARE(ownerRowCount(), 1);
    }

    void sheetProblems_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("problem");
        QTest::addRow("one field in two columns")
            << QStringList { "姓名,业主姓名,电梯,楼层", "甲,甲,1,1" } << "姓名: A列和B列都对应“姓名”!";
        QTest::addRow("nothing to import")
            << QStringList { "籍贯,民族", "湖南,汉" } << "表中没有可以导入的列!";
        QTest::addRow("no owner") << QStringList { "姓名,电梯,楼层", "", "," } << "表中没有业主!";
    }
    void sheetProblems()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, problem);
        QCOMPARE(problems(OwnerImport::dryRun(source(lines))), QStringList { problem });
    }

    // Numbers are proposed after the largest one stored or in the sheet, past those the sheet gives.
    void numbersProposedForRowsWithout()
    {
        QVERIFY(OwnerRegister::SaveOwner(fixtureOwner("1", "一"), SaveMode::Add)
            == OwnerRegister::SaveResult::Saved);
        const OwnerImport::Source s
            = source({ "编号,业主姓名,电梯,楼层", ",甲,1,1", "3,乙,1,1", ",丙,A梯,2" });
        const OwnerImport::DryRun run = OwnerImport::dryRun(s);
        QVERIFY(run.ok());
        QCOMPARE(run.report(), QStringList { "可以导入3个业主，其中2个未填卡号，将使用建议的卡号。" });
        QVERIFY(OwnerImport::import(s, nullptr));
        QCOMPARE(
            OwnerRegister::keyOf(4) > 0 && OwnerRegister::keyOf(3) > 0 && OwnerRegister::keyOf(5) > 0, true);
        Owner third;
        QVERIFY(OwnerRegister::LoadOwner(5, third));
        QCOMPARE(third.name, QStringLiteral("丙"));
    }

    // A title above the header, headers in their common variants, a column not recognised left
    // out until it is mapped by hand; the mapping is remembered for the next sheet.
    void headersMappedAndRemembered()
    {
        OwnerImport::Source s
            = source({ "2026年业主名单", "业主姓名,手机号,籍贯,电梯,楼层", "甲,138,湖南,1,1 2" });
        QCOMPARE(s.headerRow, 1);
        QCOMPARE(s.heads, QStringList({ "姓名", "电话", "", "电梯1", "楼层1" }));
        QCOMPARE(OwnerImport::dryRun(s).leftOut, QStringList { "C列“籍贯”" });
        QString error;
        QVERIFY(!OwnerImport::applyMapping({ { "籍贯", "民族" } }, &s, &error));
        QCOMPARE(error, QStringLiteral("列对应中的“民族”不是业主表的列!"));
        QVERIFY(OwnerImport::applyMapping({ { "籍贯", "备注" }, { "手机号", "" } }, &s, &error));
        QVERIFY(OwnerImport::import(s, nullptr, &error));
        Owner o;
        QVERIFY(OwnerRegister::LoadOwner(1, o));
        QCOMPARE(o.remarks, QStringLiteral("湖南"));
        QCOMPARE(o.phone, QString());

        const OwnerImport::Source next = source({ "籍贯,手机号,业主姓名", "湖北,139,乙" });
        QCOMPARE(next.heads, QStringList({ "备注", "", "姓名" }));
    }

    void headsOfHeaders_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("head");
        const QList<QPair<const char*, const char*>> cases = { { "编号", "卡号" }, { "* 姓名", "姓名" },
            { "有效日期(年-月-日)", "有效日期" }, { "联系电话", "电话" }, { "电梯", "电梯1" },
            { "楼层 2", "楼层2" }, { "可用楼层3", "楼层3" }, { "门牌号8", "门牌号8" }, { "电梯9", "" },
            { "姓名2", "" }, { "籍贯", "" } };
        for (const auto& [header, head] : cases)
            QTest::addRow("%s", header) << QString::fromUtf8(header) << QString::fromUtf8(head);
    }
    void headsOfHeaders()
    {
        QFETCH(QString, header);
        QFETCH(QString, head);
        QCOMPARE(OwnerSheet::headOf(header), head);
    }

    // Owners added at once land all or none: a clash on the last leaves the first two out too.
    void addOwnersAllOrNone()
    {
        QString error;
        const auto result = OwnerRegister::addOwners(
            { fixtureOwner("10", "甲"), fixtureOwner("11", "乙"), fixtureOwner("010", "丙") }, &error);
        QCOMPARE(result, OwnerRegister::SaveResult::NumberTaken);
        QCOMPARE(error, QStringLiteral("卡号10：输入的业主卡号已存在，请重新填写!"));
        QCOMPARE(ownerRowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestOwnerImport)
#include "tst_owner_import.moc"
