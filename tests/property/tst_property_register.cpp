// The property card register: numbering, saving, the issue of a card with its record, the
// cancel card with its flags and the call-elevator passwords, against an in-process issuer.

#include "InProcessIssuer.h"
#include "TestDatabase.h"
#include "cards/Clock.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/NumberText.h"
#include "registers/PropertyRegister.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace PropertyRegister;

namespace {

// Builds a card in one fixed department. Passing std::nullopt leaves the number empty, which makes
// the register choose one or refuse.
PropertyCard card(std::optional<int> number, const QString& name = QStringLiteral("张三"))
{
    PropertyCard c;
    c.number = number;
    c.name = name;
    c.address = QStringLiteral("保安部");
    return c;
}

// Rows written straight into the table, as another workstation or an older version left them.
void insertRows(const QStringList& numbers, const QString& cancelled = QStringLiteral("0"))
{
    // All rows go in one transaction. Only the number, a name of "N" followed by the number text,
    // and the cancel flag are set, so loaded names show which row was found.
    QSqlDatabase db = Db::connection();
    QVERIFY(db.transaction());
    QSqlQuery q(db);
    // The number is bound as text exactly as given, which lets a test store forms such as " 007"
    // that a save would not write.
    q.prepare(
        QStringLiteral("INSERT INTO wuyecard (\"卡号\", \"持卡人姓名\", \"注销状态\") VALUES (?, ?, ?)"));
    for (const QString& n : numbers) {
        q.addBindValue(n);
        q.addBindValue(QStringLiteral("N") + n);
        q.addBindValue(cancelled);
        QVERIFY(q.exec());
    }
    QVERIFY(db.commit());
}

// Collects the first column of every result row as text. Both a query that fails and one with no
// rows give an empty list.
QStringList column(const QString& sql)
{
    QStringList out;
    QSqlQuery q(Db::connection());
    if (q.exec(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// One "number=flag" entry per row in insertion order, for example "65001=0"; numbers appear
// exactly as stored.
QStringList flags()
{
    return column(QStringLiteral("SELECT \"卡号\" || '=' || \"注销状态\" FROM wuyecard ORDER BY rid"));
}

// One "|"-joined line per issue record in insertion order; an empty column leaves nothing between
// two bars.
QStringList issueRecords()
{
    return column(
        QStringLiteral("SELECT \"缴费日期\" || '|' || \"缴费时间\" || '|' || \"卡号\" || '|' || \"姓名\" || "
                       "'|' || \"住址\" || '|' || \"注销\" || '|' || \"次数限制\" || '|' || \"日期限制\" || "
                       "'|' || \"创建时间\" || '|' || \"操作员\" FROM \"CardRecord\" ORDER BY rid"));
}

} // namespace

// Each test gets a fresh database file, a new in-process issuer whose port is stored as ComPort,
// and a fixed clock; cleanup undoes all three in reverse order.
class TestPropertyRegister : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    TestDatabase m_db;
    std::unique_ptr<InProcessIssuer> m_issuer;

    void placeBlankCard() { m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1)); }

private slots:
    // LC_SKIP_WITHOUT_SERVER is applied once, before any test of the class runs.
    void initTestCase() { LC_SKIP_WITHOUT_SERVER(); }
    void init()
    {
        QVERIFY(Db::open(m_db.fresh(m_dir.filePath(QStringLiteral("p.db")))));
        m_issuer = std::make_unique<InProcessIssuer>();
        // Because ComPort names the in-process issuer, MakePropertyCard and makeCard reach it
        // without being given a port.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        // The fixed moment is what the first two fields of every issue record are expected to
        // carry.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7)));
    }
    void cleanup()
    {
        Clock::setNowForTesting(QDateTime());
        m_issuer.reset();
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("p.db")));
    }

    void nextNumber_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("next");
        QStringList all;
        // Holds every number of the range. The rows below show kFirstNumber is 65001 and
        // kLastNumber is 65500, since the empty register yields 65001 and the last free slot is
        // 65500.
        for (int n = kFirstNumber; n <= kLastNumber; ++n)
            all << QString::number(n);
        QTest::addRow("empty") << QStringList() << 65001;
        // The lowest gap is chosen, not one past the highest number: with 65001 and 65003 taken
        // the answer is 65002.
        QTest::addRow("gap") << QStringList { "65001", "65003" } << 65002;
        QTest::addRow("low gap") << QStringList { "65002" } << 65001;
        // Numbers below the range take no slot, so 1 and 2 are ignored and only 65001 is taken.
        QTest::addRow("numbers below the range") << QStringList { "1", "2", "65001" } << 65002;
        QTest::addRow("last free") << all.mid(0, all.size() - 1) << 65500;
        // With all 500 numbers taken the answer is 0, which AddWithNextNumber reports as no free
        // number.
        QTest::addRow("none free") << all << 0;
    }
    void nextNumber()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, next);
        insertRows(numbers);
        // AddWithNextNumber must pick the number NextPropertyNumber reports. When that is 0 it
        // adds nothing, leaves the number empty (empty text) and returns noFreeNumberText.
        QCOMPARE(NextPropertyNumber(), next);
        PropertyCard c = card(std::nullopt);
        QString error;
        QCOMPARE(AddWithNextNumber(c, &error), next != 0);
        QCOMPARE(numberText(c.number), next ? QString::number(next) : QString());
        QCOMPARE(error, next ? QString() : noFreeNumberText());
    }

    void saveMakesTheCardActiveAndNormalisesTheDate()
    {
        // The row starts out cancelled, so the edit below has a flag to clear.
        insertRows({ "65001" }, QStringLiteral("1"));
        PropertyCard c = card(65001);
        c.cancelled = true;
        c.validUntil = QDate(2019, 5, 6);
        // The card asks to stay cancelled, yet after the save the loaded card is active and the
        // row's flag reads 0.
        QVERIFY(SavePropertyCard(c, SaveMode::Edit));
        PropertyCard loaded;
        QVERIFY(LoadPropertyCard(65001, loaded));
        QVERIFY(!loaded.cancelled);
        QCOMPARE(loaded.validUntil, QDate(2019, 5, 6));
        // rowCells order: number, name, phone, department, cancelled flag as 否, zero-padded date,
        // empty info.
        QCOMPARE(rowCells(loaded), (QStringList { "65001", "张三", "", "保安部", "否", "2019-05-06", "" }));
        QCOMPARE(flags(), QStringList { "65001=0" });

        // Editing a number no row has appends it; adding a taken number is refused.
        QVERIFY(SavePropertyCard(card(65002), SaveMode::Edit));
        QString error;
        // Add on a taken number is refused, and the row keeps the name written by the edit, as the
        // load below shows.
        QVERIFY(!SavePropertyCard(card(65002, QStringLiteral("other")), SaveMode::Add, &error));
        QCOMPARE(error, QStringLiteral("输入的物业卡号已存在，请重新填写!"));
        QVERIFY(LoadPropertyCard(65002, loaded));
        QCOMPARE(loaded.name, QStringLiteral("张三"));
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Both number texts go through optionalNumberFromText and are refused with the same range
        // message; 65536 is one past 65535, the largest value two bytes hold.
        QTest::addRow("number text") << "number"
                                     << "65a01"
                                     << "物业卡号必须是1到65535之间的整数!";
        QTest::addRow("number beyond two bytes") << "number"
                                                 << "65536"
                                                 << "物业卡号必须是1到65535之间的整数!";
        // One character over each limit: 31 for the name (limit 30) and 13 for the phone (limit
        // 12).
        QTest::addRow("long name") << "name" << QString(31, QLatin1Char('x')) << "姓名最多30个字符!";
        QTest::addRow("long phone") << "phone"
                                    << "0123456789012"
                                    << "电话最多12个字符!";
    }
    void refusedSaves()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        PropertyCard c = card(65001);
        if (field == QLatin1String("number"))
            c.number = optionalNumberFromText(value);
        else if (field == QLatin1String("name"))
            c.name = value;
        else
            c.phone = value;
        QString error;
        QVERIFY(!SavePropertyCard(c, SaveMode::Add, &error));
        QCOMPARE(error, message);
        // A refused save writes no row at all.
        QVERIFY(flags().isEmpty());
    }

    void searchIsExactAndDeleteTakesOneRow()
    {
        QVERIFY(SavePropertyCard(card(65001, QStringLiteral("张三")), SaveMode::Add));
        QVERIFY(SavePropertyCard(card(65002, QStringLiteral("张三丰")), SaveMode::Add));
        QVector<PropertyCard> found;
        // The name search matches the whole name only, so the card whose name merely begins with
        // the search text is not found.
        QVERIFY(search(ByName, QStringLiteral("张三"), found));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().number, 65001);
        QVERIFY(search(ByDepartment, QStringLiteral("保安部"), found));
        QCOMPARE(found.size(), 2);
        // DeletePropertyCard returns the number of rows removed: 1 the first time, 0 once the row
        // is gone.
        QCOMPARE(DeletePropertyCard(65001), 1);
        QCOMPARE(DeletePropertyCard(65001), 0);
        QCOMPARE(flags(), QStringList { "65002=0" });
    }

    // An older program may have kept a number with blanks and leading zeros: the register finds
    // the row by the number it holds, and a save writes it back as plain decimal text.
    void aStoredTextIsFoundByTheNumberItHolds()
    {
        insertRows({ " 007" });
        // The row is found by the value 7, so its flag is set, while its stored text keeps the
        // blank and the leading zeros.
        QVERIFY(saveCancelledFlags({ { QStringLiteral("cancelled"), QJsonArray { QStringLiteral("7") } } }));
        QCOMPARE(flags(), QStringList { " 007=1" });
        PropertyCard loaded;
        QVERIFY(LoadPropertyCard(7, loaded));
        QCOMPARE(loaded.name, QStringLiteral("N 007"));
        // keyOf also finds the row by the number it holds and gives a positive key.
        QVERIFY(keyOf(7) > 0);
        QString error;
        QVERIFY(!SavePropertyCard(card(7), SaveMode::Add, &error));
        QCOMPARE(error, QStringLiteral("输入的物业卡号已存在，请重新填写!"));
        // An edit rewrites the stored text as plain "7" and clears the cancel flag.
        QVERIFY(SavePropertyCard(card(7), SaveMode::Edit));
        QCOMPARE(flags(), QStringList { "7=0" });
        QCOMPARE(DeletePropertyCard(7), 1);
        QVERIFY(flags().isEmpty());
    }

    void issueRecordsOnlyAWrittenCard_data()
    {
        QTest::addColumn<bool>("cardOnReader");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QDate>("validUntil");
        QTest::addColumn<QStringList>("records");
        // The record's 注销 column is 1 for the active card and 0 for the cancelled one. The count
        // limit reads 无限制, as does a missing date, and 创建时间 stays empty.
        QTest::addRow("active, no date")
            << true << false << QDate()
            << QStringList { "2026-03-04|09:08:07|65001|张三|保安部|1|无限制|无限制||op" };
        QTest::addRow("cancelled, dated")
            << true << true << QDate(2027, 1, 31)
            << QStringList { "2026-03-04|09:08:07|65001|张三|保安部|0|无限制|2027-01-31||op" };
        // Without a card the write fails, and no record is kept.
        QTest::addRow("no card") << false << false << QDate() << QStringList();
    }
    void issueRecordsOnlyAWrittenCard()
    {
        QFETCH(bool, cardOnReader);
        QFETCH(bool, cancelled);
        QFETCH(QDate, validUntil);
        QFETCH(QStringList, records);
        if (cardOnReader)
            placeBlankCard();
        PropertyCard c = card(65001);
        c.cancelled = cancelled;
        c.validUntil = validUntil;
        // With the third argument true a cancelled card is issued, as the second data row shows;
        // with false the register stops at the question, see issueStopsBeforeTheCardIssuer.
        const CardRoadOutcome out = MakePropertyCard(c, QStringLiteral("op"), true, false);
        QCOMPARE(
            out.message, cardOnReader ? QStringLiteral("制作成功！") : QStringLiteral("未检测到有效IC卡！"));
        QCOMPARE(issueRecords(), records);
        // The bytes are taken from the simulated card itself, not read back through the issuer.
        if (cardOnReader) // the card number in block 0, high byte first, after the community number
            QCOMPARE(QByteArray(
                         reinterpret_cast<const char*>(m_issuer->model().card().sectors.at(1).data.data()), 5)
                         .toHex()
                         .toUpper(),
                QByteArray("0B00FDE903"));
    }

    void issueStopsBeforeTheCardIssuer()
    {
        placeBlankCard();
        // A card was placed, yet an empty number is refused before the issuer is opened.
        CardRoadOutcome out = MakePropertyCard(card(std::nullopt), QStringLiteral("op"), true, false);
        QCOMPARE(out.message, QStringLiteral("物业信息出现异常！错误:卡号为空值"));
        PropertyCard cancelled = card(65001);
        cancelled.cancelled = true;
        out = MakePropertyCard(cancelled, QStringLiteral("op"), false, false);
        QCOMPARE(out.message, QStringLiteral("此信息已注销，是否继续发卡?"));
        // Both refusals came before the issuer was opened even once, and neither left a record.
        QCOMPARE(m_issuer->opens(), 0);
        QVERIFY(issueRecords().isEmpty());
    }

    void cancelFlagsFollowOnlyAWrittenCard_data()
    {
        QTest::addColumn<bool>("cardOnReader");
        QTest::addColumn<QStringList>("after");
        // After a written card, the two listed numbers read 1 and the restored 65002 reads 0.
        // Without a card, all three keep their starting flags.
        QTest::addRow("written") << true << QStringList { "65001=1", "65002=0", "65003=1" };
        QTest::addRow("no card") << false << QStringList { "65001=0", "65002=1", "65003=0" };
    }
    void cancelFlagsFollowOnlyAWrittenCard()
    {
        QFETCH(bool, cardOnReader);
        QFETCH(QStringList, after);
        insertRows({ "65001" });
        insertRows({ "65002" }, QStringLiteral("1"));
        insertRows({ "65003" });
        if (cardOnReader)
            placeBlankCard();
        // The order 65003 then 65001 is kept on the card, not sorted.
        const QVector<int> cancelled { 65003, 65001 };
        QList<int> progress;
        // The recorder gets the cancelled list, the restored list and a progress callback. The
        // no-card row shows it changes no flag unless the card was written.
        const CardRoadOutcome out = makeCard(cancelCardBuilder(cancelled), false, {},
            cancelledFlagsRecorder(cancelled, { 65002 }, [&progress](int p) { progress << p; }));
        QCOMPARE(out.written(), cardOnReader);
        QCOMPARE(flags(), after);
        // Progress is reported only for a written card.
        QCOMPARE(progress, cardOnReader ? (QList<int> { 60, 80, 100 }) : QList<int>());
        if (cardOnReader) // block 1: the numbers in list order, then F
            QCOMPARE(
                QByteArray(
                    reinterpret_cast<const char*>(m_issuer->model().card().sectors.at(1).data.data()) + 16,
                    16)
                    .toHex()
                    .toUpper(),
                QByteArray("FDEBFDE9FFFFFFFFFFFFFFFFFFFFFFFF"));
    }

    void aCancelListTheCardCannotCarryIsRefusedBeforeWriting_data()
    {
        QTest::addColumn<QVector<int>>("cancelled");
        QTest::addColumn<QString>("message");
        QVector<int> beyond;
        // Holds one number more than kCancelCardCapacity; the expected message gives the capacity
        // as 88 and the list size as 89.
        for (int n = 0; n <= kCancelCardCapacity; ++n)
            beyond << kFirstNumber + n;
        QTest::addRow("beyond the card")
            << beyond << "注销卡最多只能写入88张物业卡，已注销物业卡列表中有89张，请减少后再制卡!";
        // A listed card whose stored number does not read reaches the register as no number.
        QTest::addRow("no number") << QVector<int> { 65001, kNotANumber }
                                   << "物业卡号必须是1到65535之间的整数!";
    }
    void aCancelListTheCardCannotCarryIsRefusedBeforeWriting()
    {
        QFETCH(QVector<int>, cancelled);
        QFETCH(QString, message);
        placeBlankCard();
        // Boundary check: a list of exactly kCancelCardCapacity numbers raises no problem.
        if (cancelled.size() > kCancelCardCapacity) // one card fewer fits
            QVERIFY(cancelListProblem(cancelled.mid(0, kCancelCardCapacity)).isEmpty());
        QStringList rows;
        for (const int n : cancelled)
            rows << QString::number(n);
        // Every listed number has a row, so the refusal cannot come from a missing card.
        insertRows(rows);
        const CardRoadOutcome out
            = makeCard(cancelCardBuilder(cancelled), false, {}, cancelledFlagsRecorder(cancelled, {}));
        // Result -1 with the message, no opening of the issuer and no flag set: the list is
        // refused before anything is written.
        QCOMPARE(out.result, -1);
        QCOMPARE(out.message, message);
        QCOMPARE(m_issuer->opens(), 0);
        QVERIFY(!flags().contains(QStringLiteral("65001=1")));
    }

    void callPasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // 2147483647 is the largest signed 32-bit value and is accepted, while one more is
        // refused; the message counts positions from 1, so index 2 is 呼梯密码3.
        QTest::addRow("largest") << "2147483647"
                                 << "";
        QTest::addRow("beyond 32 bits") << "2147483648"
                                        << "呼梯密码3必须是0到2147483647之间的数字!";
        QTest::addRow("not digits") << "12a"
                                    << "呼梯密码3必须是0到2147483647之间的数字!";
        QTest::addRow("signed") << "-1"
                                << "呼梯密码3必须是0到2147483647之间的数字!";
    }
    void callPasswords()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        CallPasswords stored;
        // Every entry starts at 1, so after a refused save the loaded set can be told apart from
        // the attempted one.
        stored.fill(1);
        QVERIFY(saveCallPasswords(stored));
        CallPasswords pw;
        // The text is parsed into position 2 and position 9 holds 10; every other entry of pw is
        // left unset.
        pw[2] = optionalLongNumberFromText(password);
        pw[9] = 10;
        QString error;
        QCOMPARE(saveCallPasswords(pw, &error), message.isEmpty());
        QCOMPARE(error, message);
        CallPasswords loaded;
        QVERIFY(loadCallPasswords(loaded));
        // On success the loaded set equals pw entry for entry, the unset ones included.
        QCOMPARE(loaded, message.isEmpty() ? pw : stored); // a refusal stores none
    }
};

QTEST_MAIN(TestPropertyRegister)
#include "tst_property_register.moc"
