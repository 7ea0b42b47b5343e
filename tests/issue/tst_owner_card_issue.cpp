// Issuing owner cards against the card issuer model in process: the storage addresses on the
// card, the issue record only after a good write; the issue-record register, its export and
// its commands.

#include "CliRun.h"
#include "InProcessIssuer.h"
#include "SimSerialPort.h"
#include "TestDatabase.h"
#include "XlsxRead.h"
#include "cards/Clock.h"
#include "cards/WritePreparation.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/IssueRecords.h"
#include "registers/NumberText.h"
#include "registers/OwnerCardIssue.h"
#include "registers/OwnerRegister.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Frame code that the write-fault case gives a bad status and that the card-swap case expects
// never to reach the card.
constexpr quint8 kWriteSector = 0x28;
// Passed as the operator to MakeOwnerCard and expected back as the last cell of the issue record.
const QString kOperator = QStringLiteral("管理员");

// Owner used by most cases: number 123 on elevators 3 and 5 with one floor each; a fixed creation
// date and time give the known created cell "2026-12-01 08:00:00".
Owner ownerWithTwoElevators()
{
    Owner o;
    o.number = 123;
    o.name = QStringLiteral("张三");
    o.address = QStringLiteral("1栋101");
    // Active, so issuing goes ahead without the confirm callback; with active false the callback
    // is asked once, as the third test shows.
    o.limits.active = true;
    o.createdDate = QDate(2026, 12, 1);
    o.createdTime = QTime(8, 0);
    o.elevators[0].number = 3;
    o.elevators[0].floors
        = FloorSet::fromText(QStringLiteral("00000001").leftJustified(64, QLatin1Char('0')));
    o.elevators[1].number = 5;
    o.elevators[1].floors
        = FloorSet::fromText(QStringLiteral("10000000").leftJustified(64, QLatin1Char('0')));
    return o;
}

// Lays another card on the reader as the port is opened the second time: after the request
// that learned the UID and before the write's own.
class CardSwappingPort : public SimSerialPort {
public:
    CardSwappingPort(InProcessIssuer& issuer, const SimCard& other)
        : m_issuer(issuer)
        , m_other(other)
    {
    }
    // opens() counts the openings made so far, so a value of 1 means the second opening is under
    // way; the other card is placed before the base class opens the port.
    bool open(const QString& name) override
    {
        if (m_issuer.opens() == 1)
            m_issuer.model().placeCard(m_other);
        return SimSerialPort::open(name);
    }

private:
    InProcessIssuer& m_issuer;
    // Copy of the card that replaces the one on the reader.
    SimCard m_other;
};

// Counts the rows of 用户发卡, one per elevator of each written card, or returns -1 when the query
// yields no row.
int userCardRows()
{
    QSqlQuery q(Db::connection());
    q.exec(QStringLiteral("SELECT count(*) FROM \"用户发卡\""));
    return q.next() ? q.value(0).toInt() : -1;
}

// On failure the error is only logged, so callers check sizes against what was gathered.
QVector<IssueRecord> allRecords()
{
    QVector<IssueRecord> records;
    QString error;
    if (!IssueRecords::all(records, &error))
        qWarning("%s", qPrintable(error));
    return records;
}

// Hand-made issue record whose date and time are left to IssueRecords::add; the ByDate search and
// the command output below show they come from the fixed clock.
IssueRecord record(const QString& number, const QString& name)
{
    IssueRecord r;
    r.number = number;
    r.name = name;
    r.active = QStringLiteral("1");
    r.useCount = QStringLiteral("无限制");
    r.validUntil = QStringLiteral("2027-01-31");
    return r;
}

} // namespace

class TestOwnerCardIssue : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    TestDatabase m_db;
    std::unique_ptr<InProcessIssuer> m_issuer;

    QString m_location; // the database of the test that runs
    QString dbPath() const { return m_location; }
    // The confirm callback counts its calls through asked when one is given and answers answerYes;
    // the lambda copies the pointer, so asked must outlive the call.
    CardRoadOutcome issue(const Owner& owner, bool answerYes = false, int* asked = nullptr)
    {
        return MakeOwnerCard(owner, kOperator, false, [=] {
            if (asked)
                ++*asked;
            return answerYes;
        });
    }

private slots:
    void initTestCase()
    {
        LC_SKIP_WITHOUT_SERVER();
        QDir::setCurrent(m_dir.path()); // where the lists of a server database are exported
    }
    void init()
    {
        // Each test starts on a fresh database file, so record and row counts start at zero.
        m_location = m_db.fresh(m_dir.filePath(QStringLiteral("CardDbase.db")));
        QVERIFY(Db::open(m_location));
        // A new in-process issuer for every test, so opens() and the frame counts cover only that
        // test.
        m_issuer = std::make_unique<InProcessIssuer>();
        // ComPort points issuing at this test's in-process issuer.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5)));
    }
    void cleanup()
    {
        // The issuer is dropped before the next init makes another, so no port outlives its test.
        m_issuer.reset();
        Clock::setNowForTesting(QDateTime());
    }
    void cleanupTestCase() { Db::close(); }

    void writtenCardCarriesItsAddressesAndLeavesOneRecord()
    {
        m_issuer->model().placeCard(SimCard::blank({ 0xA1, 0xB2, 0xC3, 0xD4 }, 1));
        // Counts recordAdded signals, expected exactly once for one good write.
        QSignalSpy announced(IssueRecords::notifier(), &IssueRecordNotifier::recordAdded);
        const CardRoadOutcome out = issue(ownerWithTwoElevators());
        QCOMPARE(out.caption, QStringLiteral("制卡提示"));
        QCOMPARE(out.message, QStringLiteral("制作成功！"));

        // Blocks 12 to 14 sit in the fifth sector; block 13 holds the two addresses.
        const auto& fifth = m_issuer->model().card().sectors.at(5).data;
        // Block 13 is the second block of sector 5, hence 16 bytes in; eight slots of four
        // characters each, with 0100 for elevators 3 and 5 and FFFF in the six unused slots.
        QCOMPARE(
            BlockBytesToText(fifth.data() + 16), QStringLiteral("01000100") + QString(24, QLatin1Char('F')));
        // One row per elevator of the written card: 2.
        QCOMPARE(userCardRows(), 2);

        const QVector<IssueRecord> records = allRecords();
        QCOMPARE(records.size(), 1);
        // Use count and validity are unset, so both read 无限制; an active owner reads 否 in the
        // cancelled column.
        QCOMPARE(IssueRecords::cells(records.at(0)),
            QStringList({ "2026-12-12", "09:30:05", "123", "张三", "1栋101", "否", "无限制", "无限制",
                "2026-12-01 08:00:00", "管理员" }));
        QCOMPARE(announced.size(), 1);

        // The same card for a second owner on elevator 3 keeps its address there.
        Owner other = ownerWithTwoElevators();
        other.number = 124;
        // Clearing the second elevator leaves only elevator 3, so slot two reads FFFF while slot
        // one keeps 0100.
        other.elevators[1] = OwnerElevator();
        QCOMPARE(issue(other).result, 0);
        QCOMPARE(BlockBytesToText(m_issuer->model().card().sectors.at(5).data.data() + 16),
            QStringLiteral("0100") + QString(28, QLatin1Char('F')));
        // The elevator-3 row of this card is reused for the new owner rather than added, and the
        // earlier elevator-5 row stays, so the count is still 2.
        QCOMPARE(userCardRows(), 2);
    }

    // Each row sets up one failure and expects the result code, the rows left in 用户发卡, the port
    // openings and, in every row, no issue record.
    void failuresLeaveNoRecord_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("writeFault");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("rows"); // rows of 用户发卡 after the command
        QTest::addColumn<int>("opens"); // port openings
        QTest::addColumn<bool>("swap"); // another card is laid down between the two requests

        // Without a UID there are no addresses: the card is not written at all.
        QTest::addRow("no card") << false << false << "" << 2 << 0 << 1 << false;
        // The rows are kept: a card rewritten later finds them.
        QTest::addRow("write fails") << true << true << "" << 4 << 2 << 2 << false;
        // The owner is refused before the port is opened: no opening, no rows, result -1.
        QTest::addRow("password not a number") << true << false << "十" << -1 << 0 << 0 << false;
        // The addresses belong to the first card: the second gets none of them.
        QTest::addRow("card swapped") << true << false << "" << 7 << 2 << 2 << true;
    }
    void failuresLeaveNoRecord()
    {
        QFETCH(bool, card);
        QFETCH(bool, writeFault);
        QFETCH(QString, password);
        QFETCH(int, result);
        QFETCH(int, rows);
        QFETCH(int, opens);
        QFETCH(bool, swap);
        if (card)
            m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        const SimCard other = SimCard::blank({ 5, 6, 7, 8 }, 1);
        // Every port the issuer opens in this test swaps in the UID 05 06 07 08 card on its second
        // opening.
        if (swap)
            setSerialPortFactory(
                [this, other] { return std::make_unique<CardSwappingPort>(*m_issuer, other); });
        if (writeFault)
            m_issuer->model().injectFault(IssuerFault::Status, 0, kWriteSector, 5);
        Owner owner = ownerWithTwoElevators();
        // Text that is not a number gives no password.
        owner.password = optionalLongNumberFromText(password);
        const CardRoadOutcome out = issue(owner);
        QCOMPARE(out.result, result);
        // Every failure reports something, whatever its result code.
        QVERIFY(!out.message.isEmpty());
        QCOMPARE(userCardRows(), rows);
        QCOMPARE(m_issuer->opens(), opens);
        QCOMPARE(allRecords().size(), 0);
        if (!swap)
            return;
        QCOMPARE(out.message, QStringLiteral("卡片已更换，请重新制卡！"));
        QCOMPARE(m_issuer->model().framesReceived(0x24), 0); // not even a key was loaded
        // No write frame was sent, so the swapped-in card is untouched.
        QCOMPARE(m_issuer->model().framesReceived(kWriteSector), 0);
        // Made again, the card on the reader gets addresses of its own.
        QCOMPARE(issue(owner).result, 0);
        // The rows kept from the first card still hold 0100 on both controllers, so the card now
        // on the reader gets 0200 on each.
        QCOMPARE(BlockBytesToText(m_issuer->model().card().sectors.at(5).data.data() + 16),
            QStringLiteral("02000200") + QString(24, QLatin1Char('F')));
    }

    void ownerWithoutNumberOrDeclinedCancelledOwnerGetsNoCard()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        Owner owner = ownerWithTwoElevators();
        // Number 0 is refused with the message below before anything else happens.
        owner.number = 0;
        CardRoadOutcome out = issue(owner);
        QCOMPARE(out.caption, QStringLiteral("制卡提示"));
        QCOMPARE(out.message, QStringLiteral("用户信息出现异常！错误:卡号为空值"));

        owner = ownerWithTwoElevators();
        // A cancelled owner makes MakeOwnerCard ask first; declining returns an empty message and
        // never opens the port.
        owner.limits.active = false;
        int asked = 0;
        out = issue(owner, false, &asked);
        QCOMPARE(asked, 1);
        QCOMPARE(out.message, QString()); // declined: nothing more is said
        QCOMPARE(m_issuer->opens(), 0);

        // The yes answer issues the card; the record keeps the cancelled state as 已注销 in cell 5
        // and active "0". asked is not checked again here.
        out = issue(owner, true, &asked);
        QCOMPARE(out.result, 0);
        QCOMPARE(IssueRecords::cells(allRecords().value(0)).value(5), QStringLiteral("已注销"));
        QCOMPARE(allRecords().value(0).active, QStringLiteral("0"));
    }

    void searchIsExactAndDeleteTakesExactlyTheGivenRecords()
    {
        IssueRecord first = record(QStringLiteral("7"), QStringLiteral("李四"));
        // add gives each record its own key, so two records equal in every field stay apart and
        // can be removed one by one.
        IssueRecord twin = record(QStringLiteral("7"), QStringLiteral("李四")); // same card, date and time
        IssueRecord other = record(QStringLiteral("77"), QStringLiteral("李四四"));
        for (IssueRecord* r : { &first, &twin, &other })
            QVERIFY(IssueRecords::add(*r));

        QVector<IssueRecord> found;
        // The number search is exact: "7" finds both records with 7 but not the one with 77.
        QVERIFY(IssueRecords::search(IssueRecords::ByNumber, QStringLiteral("7"), found));
        QCOMPARE(found.size(), 2);
        QVERIFY(IssueRecords::search(IssueRecords::ByName, QStringLiteral("李四四"), found));
        QCOMPARE(found.size(), 1);
        QVERIFY(IssueRecords::search(IssueRecords::ByDate, QStringLiteral("2026-12-12"), found));
        QCOMPARE(found.size(), 3);
        // The date search is exact too: "2026-12-1" matches no record dated 2026-12-12.
        QVERIFY(IssueRecords::search(IssueRecords::ByDate, QStringLiteral("2026-12-1"), found));
        QCOMPARE(found.size(), 0);
        QString error;
        // An empty name is refused with the message in error rather than matching every record.
        QVERIFY(!IssueRecords::search(IssueRecords::ByName, QString(), found, &error));
        QCOMPARE(error, QStringLiteral("请选输入持卡人姓名!"));

        int deleted = 0;
        // Key 999 matches no record and does not make remove fail; only the twin is removed, so
        // deleted is 1.
        QVERIFY(IssueRecords::remove({ twin.key, 999 }, &deleted));
        QCOMPARE(deleted, 1);
        const QVector<IssueRecord> left = allRecords();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(0).key, first.key);
        QCOMPARE(left.at(1).key, other.key);
    }

    void exportReadsBackWithChineseIntact()
    {
        IssueRecord r = record(QStringLiteral("123"), QStringLiteral("张三"));
        r.active = QStringLiteral("0");
        QVERIFY(IssueRecords::add(r));
        QString message;
        QString error;
        // An empty file name writes to the current directory, set in initTestCase, under a name
        // built from the fixed clock.
        QCOMPARE(IssueRecords::exportList(IssueRecordQuery(), false, QString(), &message, &error),
            IssueRecords::ExportResult::Written);
        const QString file = m_dir.filePath(QStringLiteral("发卡记录2026-12-12 093005.xlsx"));
        QCOMPARE(message, QStringLiteral("发卡记录保存成功!\n") + file);
        const QVector<QStringList> rows = XlsxRead::rows(file);
        // The header row and the one record.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).join(QLatin1Char('\t')),
            QStringLiteral("发卡日期\t时间\t编号\t姓名\t住址\t注销\t次数\t截止日期\t创建时间\t操作员"));
        // Number, name, the empty address that record() leaves, and 已注销 for active "0".
        QCOMPARE(rows.at(1).mid(2, 4), QStringList({ "123", "张三", "", "已注销" }));
    }

    // The export reads the list's query in its order and writes as it reads; progress is told
    // as it goes, and a cancel at any point leaves no file, not even a partial one.
    void exportFollowsTheQueryAndCancelLeavesNoFile()
    {
        QSqlQuery q(Db::connection());
        // A recursive query inserts 5000 rows straight into CardRecord with numbers 1 to 5000, so
        // the export has enough rows to report progress.
        QVERIFY(q.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                           "INSERT INTO \"CardRecord\" (\"卡号\", \"姓名\") SELECT i, '业主' || i FROM n")));
        IssueRecordQuery query;
        query.orderColumn = IssueRecords::NumberColumn;
        query.ascending = false;
        const QString file = m_dir.filePath(QStringLiteral("records.tsv"));
        QVector<qint64> told;
        QString message;
        QString error;
        // The progress callback keeps each written count and lets the export go on only while the
        // reported total is 5000.
        const auto record = [&](qint64 written, qint64 total) {
            told << written;
            return total == 5000;
        };
        QCOMPARE(IssueRecords::exportList(query, true, file, &message, &error, record),
            IssueRecords::ExportResult::Written);
        QCOMPARE(told.first(), 0);
        QCOMPARE(told.last(), 5000);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.size(), 5002); // the header, the rows and the end of the last line
        QCOMPARE(lines.at(1).split('\t').at(2), QByteArray("5000"));
        QCOMPARE(lines.at(5000).split('\t').at(2), QByteArray("1"));
        f.close();

        // The directory listing taken now must hold after each cancelled export, so no c.tsv or
        // c.xlsx, not even a partial one, may remain.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        for (const int answers : { 0, 1 }) {
            for (const bool tsv : { true, false }) {
                int asked = 0;
                // The callback allows the first answers reports and then cancels: answers 0
                // cancels at the first report, answers 1 at the second, for both formats.
                const auto cancel = [&](qint64, qint64) { return asked++ < answers; };
                const QString target
                    = m_dir.filePath(tsv ? QStringLiteral("c.tsv") : QStringLiteral("c.xlsx"));
                QCOMPARE(IssueRecords::exportList(query, tsv, target, &message, &error, cancel),
                    IssueRecords::ExportResult::Cancelled);
                QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
            }
        }
    }

    void commandsListAndExport()
    {
        IssueRecord first = record(QStringLiteral("123"), QStringLiteral("张三"));
        IssueRecord second = record(QStringLiteral("8"), QStringLiteral("王五"));
        QVERIFY(IssueRecords::add(first));
        QVERIFY(IssueRecords::add(second));
        const QStringList db { QStringLiteral("--database"), dbPath() };
        CliRun run
            = runCliInProcess(QStringList { "records", "list", "--search", "持卡人姓名", "王五" } + db);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("2026-12-12\t09:30:05\t8\t王五\t\t否\t无限制\t2027-01-31\t\t\n"));
        run = runCliInProcess(QStringList { "records", "list", "--search", "持卡人姓名", "" } + db);
        // An empty name fails with status 1 and the same message the register gives.
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("请选输入持卡人姓名!\n"));

        const QString tsv = m_dir.filePath(QStringLiteral("records.tsv"));
        run = runCliInProcess(QStringList { "records", "export", "--format", "tsv", "--output", tsv } + db);
        QCOMPARE(run.status, 0);
        QFile f(tsv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first three bytes are skipped before decoding; four pieces are the header, two
        // records and the empty piece after the final newline.
        const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("2026-12-12\t09:30:05\t123\t张三")));

        run = runCliInProcess(QStringList { "records", "export", "--format", "xls" } + db);
        // An unknown format gives status 2, apart from status 1 for failures.
        QCOMPARE(run.status, 2);
        run = runCliInProcess({ "records", "list", "--database", m_dir.filePath(QStringLiteral("none.db")) });
        // A database path that does not exist gives status 1.
        QCOMPARE(run.status, 1);
    }

    void commandIssuesAStoredOwnersCard()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        QCOMPARE(OwnerRegister::SaveOwner(ownerWithTwoElevators(), OwnerRegister::SaveMode::Add),
            OwnerRegister::SaveResult::Saved);
        // Marks every stored owner cancelled, so the command must ask before issuing.
        QSqlQuery(Db::connection()).exec(QStringLiteral("UPDATE \"UserIcinfo\" SET \"注销\" = '0'"));
        const QStringList db { QStringLiteral("--database"), dbPath() };

        CliRun run = runCliInProcess(QStringList { "card", "issue", "owner", "123" } + db);
        // Without --yes the question goes to stderr with status 1, and the port is never opened.
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.startsWith(QStringLiteral("此信息已注销，是否继续发卡?")));
        QCOMPARE(m_issuer->opens(), 0);

        run = runCliInProcess(QStringList { "card", "issue", "owner", "123", "--yes" } + db);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("制作成功！\n"));
        QCOMPARE(allRecords().size(), 1);
        QCOMPARE(allRecords().at(0).active, QStringLiteral("0"));

        run = runCliInProcess(QStringList { "card", "issue", "owner", "999" } + db);
        QCOMPARE(run.status, 1);
        run = runCliInProcess(
            QStringList { "card", "issue", "owner", "123", "--yes", "--port", "nowhere" } + db);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("未检测到读写器！\n串口nowhere不存在\n"));
        QCOMPARE(allRecords().size(), 1);
        // Without --key-change the stored setting decides whether the sector key is changed.
        QVERIFY(saveSettings({ { QStringLiteral("自动修改卡密码"), QStringLiteral("开") },
            { QStringLiteral("卡密码"), QStringLiteral("123456789ABC") } }));
        run = runCliInProcess(QStringList { "card", "issue", "owner", "123", "--yes" } + db);
        QCOMPARE(run.status, 0);
        const std::array<quint8, 6> changed { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC };
        QCOMPARE(m_issuer->model().card().sectors.at(5).key, changed);
    }
};

QTEST_GUILESS_MAIN(TestOwnerCardIssue)
#include "tst_owner_card_issue.moc"
