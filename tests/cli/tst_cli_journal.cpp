// The card-write journal through liftcard-cli. A card whose bookkeeping a trigger refused is
// listed as open; once the table takes rows again, "journal complete" does the bookkeeping of
// each card kind exactly once, after a verified read where asked. A card that differs from the
// entry is not completed. The program killed between the write and the bookkeeping (the test
// hook of the card road) leaves the entry listed, and a verified read completes it.

#include "CliRun.h"
#include "InProcessIssuer.h"
#include "IssuerSimProcess.h"
#include "cards/Clock.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A 64-character floor text with only its first character set, used as the floor field of the
// owner's elevator 3.
const QString kFloors = QStringLiteral("1") + QString(63, QLatin1Char('0'));

// The first value the query gives, or "(none)".
QString valueOf(const QString& sql)
{
    QSqlQuery q(Db::connection());
    // Gives "(none)" when the query fails or returns no row, so the checks treat a missing row and
    // a failed query alike.
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("(none)");
}

void refuseWrites(const QString& table, bool refuse)
{
    QSqlQuery q(Db::connection());
    // Both inserts and updates are refused, because bookkeeping may add rows or change existing
    // ones.
    for (const char* change : { "INSERT", "UPDATE" }) {
        // The trigger names do not include the table, so only one table can be refused at a time,
        // and dropping uses the same names.
        const QString name = QStringLiteral("\"refuse_%1\"").arg(QLatin1String(change));
        // Each refused change aborts its statement with a disk I/O error message, as a failing
        // disk would.
        const QString sql = refuse ? QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT "
                                                    "RAISE(ABORT, 'disk I/O error'); END")
                                         .arg(name, QLatin1String(change), Db::quoted(table))
                                   : QStringLiteral("DROP TRIGGER %1").arg(name);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
}

} // namespace

class TestCliJournal : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_database;
    std::unique_ptr<InProcessIssuer> m_issuer;

    CliRun run(QStringList args, const QString& input = QString())
    {
        // Every command gets this test's database appended, so runs never touch another database.
        return runCliInProcess(args << QStringLiteral("--database") << m_database, input);
    }

    // The open entries as `journal list` prints them, each split into its cells.
    QVector<QStringList> openEntries(bool all = false)
    {
        // Without --all only open entries are listed; --all also lists recorded, dropped and
        // failed ones.
        const CliRun list
            = run(all ? QStringList { "journal", "list", "--all" } : QStringList { "journal", "list" });
        QVector<QStringList> rows;
        // Each line is a row of tab-separated cells; the checks read cell 0 as the entry number
        // and cell 4 as its state.
        for (const QString& line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows << line.split(QLatin1Char('\t'));
        return rows;
    }

    void makeRegisters()
    {
        // Elevator 3 must exist before the owner whose only device is number 3 is added.
        QCOMPARE(run({ "elevator", "add", "--num", "3", "--name", "A栋" }).status, 0);
        QCOMPARE(run({ "owner", "add" },
                     QStringLiteral(R"({"ID":"101","Name":"张三","Devs":[{"Num":"3","Floors":"%1"}]})")
                         .arg(kFloors))
                     .status,
            0);
    }

private slots:
    void init()
    {
        // Each test starts from a deleted database file, so journal entry numbers start again at
        // 1.
        m_database = m_dir.filePath(QStringLiteral("CardDbase.db"));
        Db::close();
        QFile::remove(m_database);
        QVERIFY(Db::open(m_database));
        // A new in-process issuer with a blank card on it; its port name is saved so the CLI talks
        // to it.
        m_issuer = std::make_unique<InProcessIssuer>();
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        makeRegisters();
        // Property card 65001 is the card that the property and cancel rows below issue or cancel.
        QCOMPARE(run({ "property", "add" }, QStringLiteral(R"({"ID":"65001","Name":"保安"})")).status, 0);
    }

    void cleanup()
    {
        // The fixed clock is cleared first, and the issuer is released before the database is
        // closed.
        Clock::setNowForTesting(QDateTime());
        m_issuer.reset();
        Db::close();
    }

    void bookkeepingIsDoneOnceFromTheJournal_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("refused"); // the table a trigger refuses while the card is made
        QTest::addColumn<QString>("effect"); // a query of what the bookkeeping saves
        QTest::addColumn<QString>("saved"); // its value once saved (it is something else before)
        QTest::addColumn<bool>("verify");

        QTest::addRow("owner card: issue record, verified")
            << QStringList { "card", "issue", "owner", "101" } << ""
            << "CardRecord"
            << R"(SELECT count(*) FROM "CardRecord" WHERE "卡号" = '101')"
            << "1" << true;
        QTest::addRow("property card: issue record")
            << QStringList { "card", "issue", "property", "65001" } << ""
            << "CardRecord"
            << R"(SELECT count(*) FROM "CardRecord" WHERE "卡号" = '65001')"
            << "1" << false;
        QTest::addRow("cancel card: cancelled flags")
            << QStringList { "property", "cancel", "--cancelled", "65001" } << ""
            << "wuyecard"
            << R"(SELECT "注销状态" FROM "wuyecard" WHERE "卡号" = '65001')"
            << "1" << false;
        QTest::addRow("setting card: the settings it carries, verified")
            << QStringList { "card", "make", "function1" } << R"({"sx1":false})"
            << "config"
            << R"(SELECT "物业安全级别" FROM "config")"
            << "1" << true;
        QTest::addRow("blacklist card: owners' flags, verified")
            << QStringList { "blacklist", "add", "3", "101" } << ""
            << "UserIcinfo"
            << R"(SELECT "注销" FROM "UserIcinfo" WHERE "卡号" = '101')"
            << "0" << true;
    }

    void bookkeepingIsDoneOnceFromTheJournal()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(QString, refused);
        QFETCH(QString, effect);
        QFETCH(QString, saved);
        QFETCH(bool, verify);

        // The card is written at a fixed moment, so the issue record's date can be checked after
        // it is completed days later.
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
        refuseWrites(refused, true);
        const CliRun made = run(args, input);
        // Status 3 marks a card that was written but whose bookkeeping failed; the error names the
        // command that completes it.
        QCOMPARE(made.status, 3);
        QVERIFY2(made.err.contains(QStringLiteral("journal complete 1 --verify")), qPrintable(made.err));
        refuseWrites(refused, false);
        // Before completion the effect must not hold yet, so the later check shows that completing
        // made it.
        QVERIFY(valueOf(effect) != saved);

        const QVector<QStringList> open = openEntries();
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.at(0).at(0), QStringLiteral("1"));
        QCOMPARE(open.at(0).at(4), QStringLiteral("已写卡"));

        QStringList complete { "journal", "complete", "1" };
        if (verify)
            complete << "--verify";
        // Completion runs two days after the write.
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 3), QTime(9, 0)));
        const CliRun completed = run(complete);
        QVERIFY2(completed.status == 0, qPrintable(completed.err));
        QCOMPARE(valueOf(effect), saved);
        // An issue record done days later keeps the day the card was written.
        const QString day = valueOf(R"(SELECT "缴费日期" || ' ' || "缴费时间" FROM "CardRecord")");
        // Kinds that make no issue record leave the table empty, which reads as "(none)".
        QVERIFY2(
            day == QStringLiteral("(none)") || day == QStringLiteral("2026-12-01 10:00:00"), qPrintable(day));
        QVERIFY(openEntries().isEmpty());
        // A completed entry leaves the open list but stays in the full list in the recorded state.
        QCOMPARE(openEntries(true).at(0).at(4), QStringLiteral("已记录"));

        // Once done, never again: a second issue record would count twice.
        const CliRun again = run(complete);
        // A recorded entry cannot be completed again: status 1, a message naming its state, and
        // the effect unchanged.
        QCOMPARE(again.status, 1);
        QCOMPARE(
            again.err, QStringLiteral("制卡记录 1 的状态是“已记录”，不能%1\n").arg(verify ? "核对" : "补记"));
        QCOMPARE(valueOf(effect), saved);
    }

    void aCardThatDiffersIsNotCompleted()
    {
        refuseWrites(QStringLiteral("CardRecord"), true);
        QCOMPARE(run({ "card", "issue", "owner", "101" }).status, 3);
        refuseWrites(QStringLiteral("CardRecord"), false);
        // A copy of the written card with one bit flipped is laid back on the reader.
        SimCard changed = m_issuer->model().card();
        changed.sectors[2].data[3] ^= 0x01; // block 3: the first floor slot
        m_issuer->model().placeCard(changed);

        const CliRun verified = run({ "journal", "complete", "1", "--verify" });
        QCOMPARE(verified.status, 1);
        QVERIFY2(
            verified.err.startsWith(QStringLiteral("卡上的数据与制卡记录 1 不符，未补记：\n第3块：卡上 ")),
            qPrintable(verified.err));
        // One header line and one line for the differing block, so no other block is reported.
        QCOMPARE(verified.err.count(QLatin1Char('\n')), 2); // that block alone
        // No issue record is made, and the entry stays open.
        QCOMPARE(valueOf(R"(SELECT count(*) FROM "CardRecord")"), QStringLiteral("0"));
        QCOMPARE(openEntries().size(), 1);

        // An administrator may abandon it; it stays in the journal.
        QCOMPARE(run({ "journal", "drop", "1" }).out, QStringLiteral("已作废\n"));
        QVERIFY(openEntries().isEmpty());
        QCOMPARE(openEntries(true).at(0).at(4), QStringLiteral("已作废"));
        // A dropped entry cannot be completed.
        QCOMPARE(run({ "journal", "complete", "1" }).status, 1);
    }

    void aWriteThatFailedIsNoOpenEntry()
    {
        m_issuer->model().removeCard();
        // With no card on the reader the write fails with status 1, and the journal keeps the
        // attempt as a failed write rather than an open entry.
        QCOMPARE(run({ "elevator", "card", "3" }).status, 1);
        QVERIFY(openEntries().isEmpty());
        QCOMPARE(openEntries(true).at(0).at(4), QStringLiteral("写卡失败"));
    }

    void killedBetweenTheWriteAndTheBookkeeping()
    {
        // The in-process issuer is released and a separate issuer simulator process takes its
        // place, with its port saved for the CLI.
        m_issuer.reset();
        QProcess sim;
        const QString port = startIssuerSim(sim, m_dir.filePath(QStringLiteral("card.json")),
            QStringLiteral("0A0B0C0D"), m_dir.filePath(QStringLiteral("issuer")));
        QVERIFY(!port.isEmpty());
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), port } }));

        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable makes the real binary exit right after the card write.
        env.insert(QStringLiteral("LIFTCARD_TEST_EXIT_AFTER_WRITE"), QStringLiteral("1"));
        cli.setProcessEnvironment(env);
        // The real CLI runs as its own process, so its exit leaves the database as a killed
        // program would.
        cli.start(QStringLiteral(LC_BINARY_DIR "/src/cli/liftcard-cli"),
            { "card", "issue", "owner", "101", "--database", m_database });
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 9); // the hook's own status: nothing after the write ran

        const QVector<QStringList> open = openEntries();
        QCOMPARE(open.size(), 1);
        // The entry keeps its kind and subject, is still in the preparing state, and no issue
        // record exists.
        QCOMPARE(open.at(0).mid(2), (QStringList { "用户卡", "用户 101 张三", "准备" }));
        QCOMPARE(run({ "records", "list" }).out, QString());

        // A verified read of the card completes the entry and makes exactly one record; a second
        // completion is refused and the count stays at one.
        QCOMPARE(run({ "journal", "complete", "1", "--verify" }).status, 0);
        QCOMPARE(run({ "records", "list" }).out.count(QLatin1Char('\n')), 1);
        QCOMPARE(run({ "journal", "complete", "1", "--verify" }).status, 1);
        QCOMPARE(run({ "records", "list" }).out.count(QLatin1Char('\n')), 1);

        // The simulator is told to quit and given five seconds to end.
        sim.write("quit\n");
        sim.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestCliJournal)
#include "tst_cli_journal.moc"
