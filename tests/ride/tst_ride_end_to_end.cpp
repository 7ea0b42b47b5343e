// From the register to the elevator and back, through both simulator programs: an owner with
// two elevators and a time window, his card written by the card issuer simulator, decided by
// controller simulators set up with elevator number cards, refused once his blacklist card was
// presented; a card with one ride counted down to none; a property card. The record card the
// controller writes is read back by card read-records, and card check-ride decides the card on
// the reader as the controller does.

#include "CliRun.h"
#include "IssuerSimProcess.h"

#include "db/Database.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The controller simulator's answer lines for the command lines, until its input ends.
QStringList controllerAnswers(int number, const QString& stateFile, const QStringList& commands)
{
    // Each call runs a new simulator process; controllers 3 and 5 are given separate state files,
    // and each command list starts with that elevator's number card.
    QProcess controller;
    controller.start(QStringLiteral(LC_BINARY_DIR "/sim/liftcard-sim"),
        { QStringLiteral("controller"), QStringLiteral("--number"), QString::number(number),
            QStringLiteral("--state"), stateFile });
    // Either failure returns one line that no expected answer list holds, so the caller's QCOMPARE
    // fails and prints it.
    if (!controller.waitForStarted(10000))
        return { QStringLiteral("not started") };
    // All commands are written at once, one per line. Closing the write channel ends the
    // simulator's input, which is what lets it finish.
    controller.write((commands.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    controller.closeWriteChannel();
    if (!controller.waitForFinished(30000))
        return { QStringLiteral("not finished") };
    // SkipEmptyParts drops the empty piece after the final newline, so the list holds only the
    // answer lines.
    return QString::fromUtf8(controller.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestRideEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The card issuer simulator is started once in initTestCase and left running for every test.
    // place talks to it over its standard input and output, and cleanupTestCase sends it quit.
    QProcess m_issuer;

    // Every card file, controller state file and the database sit in the temporary directory.
    QString file(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    CliRun run(QStringList args, const QString& input = QString())
    {
        // args is taken by value, so appending --database changes only this copy and every CLI run
        // uses the same database file.
        return runCliInProcess(args << QStringLiteral("--database") << file("CardDbase.db"), input);
    }
    // Lays the card file on the simulated card issuer's reader (made blank when it is new).
    void place(const QString& card)
    {
        m_issuer.write(("place " + card + "\n").toUtf8());
        // The 10 s deadline covers the whole wait for a reply line, not each read.
        const QDeadlineTimer deadline(10000);
        while (!m_issuer.canReadLine())
            QVERIFY(m_issuer.waitForReadyRead(int(deadline.remainingTime())));
        // The issuer's reply must name the card file, which confirms it is the card now on the
        // reader.
        QVERIFY(QString::fromUtf8(m_issuer.readLine()).contains(card));
    }
    QString present(const char* card, const char* moment) const
    {
        // Only builds a controller simulator command line; controllerAnswers is what sends it.
        return QStringLiteral("present %1 %2").arg(file(card), QString::fromUtf8(moment));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString port = file("issuer");
        // The issuer starts with number3.json on its reader, so the elevator 3 card below is
        // written without a place.
        QVERIFY(startIssuerSim(m_issuer, file("number3.json"), QStringLiteral("01020304"), port)
                    .startsWith(QLatin1String("/dev/")));
        QCOMPARE(run({ "db", "init" }).status, 0);
        // ComPort is set to the simulated port, so the CLI's card commands reach the issuer
        // simulator.
        QCOMPARE(run({ "settings", "set", "ComPort", port }).status, 0);
        QCOMPARE(run({ "settings", "set", "xqno", "11" }).status, 0);
        QCOMPARE(run({ "elevator", "add", "--num", "3", "--name", "A栋", "--top", "16" }).status, 0);
        QCOMPARE(run({ "elevator", "add", "--num", "5", "--name", "B栋", "--top", "16" }).status, 0);
        // Owner 101 may ride Monday to Friday from 08:00 to 17:30, on floors 1 and 16 of elevator
        // 3 and floor 2 of elevator 5.
        const CliRun added = run({ "owner", "add" },
            QStringLiteral(R"({"ID":"101","Name":"张三","UEnable":{"EnWeek":"0011111",)"
                           R"("EnTime":{"flg":"1","TStart":"08:00:00","TEnd":"17:30:00"}},)"
                           R"("Devs":[{"Num":"3","floors":["1","16"]},{"Num":"5","floors":["2"]}]})"));
        QVERIFY2(added.status == 0, qPrintable(added.err));
        QCOMPARE(run({ "elevator", "card", "3" }).status, 0);
        place(file("number5.json"));
        QCOMPARE(run({ "elevator", "card", "5" }).status, 0);
        // Owner 102 has a single counted ride and floor 2 on elevator 3.
        QCOMPARE(
            run({ "owner", "add" },
                QStringLiteral(R"({"ID":"102","UEnable":{"Times":"1"},"Devs":[{"Num":"3","floors":["2"]}]})"))
                .status,
            0);
        QCOMPARE(
            run({ "property", "add" }, QStringLiteral(R"({"Name":"王五","DisDay":"2026-12-31"})")).status, 0);
        place(file("counted.json"));
        QCOMPARE(run({ "card", "issue", "owner", "102" }).status, 0);
        place(file("property.json"));
        QCOMPARE(run({ "card", "issue", "property", "65001" }).status, 0);
        // owner.json is placed last, so it is still on the reader for the check-ride and card read
        // tests.
        place(file("owner.json"));
        const CliRun issued = run({ "card", "issue", "owner", "101" });
        QVERIFY2(issued.status == 0, qPrintable(issued.err));
    }

    void cleanupTestCase()
    {
        Db::close();
        m_issuer.write("quit\n");
        QVERIFY(m_issuer.waitForFinished(10000));
    }

    void checkRideDecidesTheCardOnTheReader_data()
    {
        QTest::addColumn<QString>("elevator");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("answer");
        // Both window ends count as inside, so 08:00 on a Monday and 17:30 on a Friday are allowed
        // and 17:31 is refused.
        QTest::addRow("elevator 3 in the window") << "3"
                                                  << "2026-12-14 08:00"
                                                  << "ALLOW 1 16";
        QTest::addRow("elevator 5 in the window") << "5"
                                                  << "2026-12-18 17:30"
                                                  << "ALLOW 2";
        QTest::addRow("after the window") << "3"
                                          << "2026-12-14 17:31"
                                          << "REFUSE 不在可用时段内";
    }

    void checkRideDecidesTheCardOnTheReader()
    {
        QFETCH(QString, elevator);
        QFETCH(QString, moment);
        QFETCH(QString, answer);
        // With no --image, check-ride decides the card on the reader, which is owner.json; its
        // error output must be empty.
        const CliRun checked = run({ "card", "check-ride", "--elevator", elevator, "--at", moment });
        QCOMPARE(checked.err, QString());
        QCOMPARE(checked.out, answer + QLatin1Char('\n'));
        QCOMPARE(checked.status, 0);
    }

    // The blocks card read prints, kept in a file, decided without the reader.
    void checkRideDecidesACardImage()
    {
        const CliRun read = run({ "card", "read" });
        QCOMPARE(read.status, 0);
        QFile image(file("owner.txt"));
        QVERIFY(image.open(QIODevice::WriteOnly));
        const QStringList lines = read.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The last 15 lines of the read output are kept as the image, one block per line, matching
        // the 15 blocks asWritten reads.
        image.write((lines.mid(lines.size() - 15).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        image.close();
        const CliRun checked = run({ "card", "check-ride", "--elevator", "3", "--at", "2026-12-19 09:00",
            "--image", image.fileName() });
        // This moment falls on a Saturday, outside the owner's Monday-to-Friday days, and the
        // decision comes from the image file alone.
        QCOMPARE(checked.out, QStringLiteral("REFUSE 今天不是可用日\n"));
        QCOMPARE(checked.status, 0);
    }

    void controllersDecideTheDayAndRecordIt()
    {
        place(file("blacklist.json"));
        // blacklist add writes the card for controller 3 onto blacklist.json, which is on the
        // reader.
        QCOMPARE(run({ "blacklist", "add", "3", "101" }).status, 0);

        // In order: the number card sets the controller up, then come the window's first minute,
        // one minute after it, a Saturday and the last minute of a Tuesday. After the blacklist
        // card is presented owner 101 is refused; the counted card rides once and is then refused,
        // and the property card opens all 16 floors. collect then writes the record card.
        const QStringList answers3 = controllerAnswers(3, file("controller3.json"),
            { present("number3.json", "2026-12-14 07:00"), present("owner.json", "2026-12-14 08:00"),
                present("owner.json", "2026-12-14 17:31"), present("owner.json", "2026-12-19 10:00"),
                present("owner.json", "2026-12-15 17:30"), present("blacklist.json", "2026-12-15 18:00"),
                present("owner.json", "2026-12-16 09:00"), present("counted.json", "2026-12-16 10:00"),
                present("counted.json", "2026-12-16 10:01"), present("property.json", "2026-12-16 11:00"),
                QStringLiteral("collect ") + file("records.json") });
        // COLLECTED 4 counts the four allowed rides; the refusals and setting cards leave no
        // record.
        QCOMPARE(answers3,
            QStringList({ "SET 电梯编号卡", "ALLOW 1 16", "REFUSE 不在可用时段内", "REFUSE 今天不是可用日",
                "ALLOW 1 16", "SET 黑名单卡", "REFUSE 已列入黑名单", "ALLOW 2", "REFUSE 次数已用完",
                "ALLOW 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "COLLECTED 4" }));

        // Elevator 5 opens his other floor; its controller was never given the blacklist card.
        const QStringList answers5 = controllerAnswers(5, file("controller5.json"),
            { present("number5.json", "2026-12-16 07:00"), present("blacklist.json", "2026-12-16 07:01"),
                present("owner.json", "2026-12-16 09:00") });
        QCOMPARE(answers5, QStringList({ "SET 电梯编号卡", "REFUSE 非本电梯的黑名单卡", "ALLOW 2" }));

        place(file("records.json"));
        const CliRun records = run({ "card", "read-records" });
        QCOMPARE(records.status, 0);
        // Each line gives the record number, the moment, the kind of ride and the card number, in
        // the order the rides were allowed.
        QCOMPARE(records.out,
            QStringLiteral("1\t2026-12-14 08:00\t\t用户卡乘梯\t101\t\t\n"
                           "2\t2026-12-15 17:30\t\t用户卡乘梯\t101\t\t\n"
                           "3\t2026-12-16 10:00\t\t用户卡乘梯\t102\t\t\n"
                           "4\t2026-12-16 11:00\t\t物业卡乘梯\t65001\t\t\n"));

        // The counted card went back with no ride left, its check byte made anew.
        place(file("counted.json"));
        // If the controller had not rewritten the check byte, this would be refused for a bad
        // check code instead, as the altered cards in tst_ride_rule are.
        const CliRun counted = run({ "card", "check-ride", "--elevator", "3", "--at", "2026-12-16 12:00" });
        QCOMPARE(counted.out, QStringLiteral("REFUSE 次数已用完\n"));
    }
};

QTEST_GUILESS_MAIN(TestRideEndToEnd)
#include "tst_ride_end_to_end.moc"
