// The owner top-up push against the network module simulator: the counter advances once per
// elevator, 255 wrapping to 0, each elevator gets its own message, and the last value is
// stored with the owner's save.

#include "LanbusFrames.h"
#include "LanbusServer.h"
#include "cards/DateTimeText.h"
#include "db/Database.h"
#include "db/TextColumns.h"
#include "registers/NumberText.h"
#include "registers/OwnerTopUp.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds owner 300 with three elevator slots named A梯, B梯 and C梯 and numbered 3, 4 and 5, the
// order in which pushOwnerTopUp works through them.
Owner ownerWithElevators(const QString& counter, const QString& validUntil = QString())
{
    Owner owner;
    owner.number = 300;
    // Db::Text::read parses the counter text into owner.topUpCounter and reports whether it
    // succeeded; when it does not, as for the empty text in unansweredElevatorStillAdvances, the
    // counter is set to nullopt, which is the owner without a counter.
    owner.topUpCounter = Db::Text::read(counter, owner.topUpCounter) ? owner.topUpCounter : std::nullopt;
    owner.limits.validUntil = ParseDateText(validUntil);
    const char* names[] = { "A梯", "B梯", "C梯" };
    for (int i = 0; i < 3; ++i) {
        owner.elevators[i].name = QString::fromUtf8(names[i]);
        owner.elevators[i].number = 3 + i;
    }
    return owner;
}

// Returns "(none)" when the query fails or no row has that card number, so a missing row shows as
// its own text in a failed comparison instead of an empty string.
QString storedCounter(const QString& number)
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("SELECT PayDayTimes FROM UserIcinfo WHERE \"卡号\" = ?"));
    q.addBindValue(number);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("(none)");
}

} // namespace

class TestOwnerTopUp : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The previous test's connection is closed before its file is removed and a new database
        // is opened, so each test starts from a fresh file in the same temporary directory.
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("CardDbase.db")));
        QVERIFY(Db::open(m_dir.filePath(QStringLiteral("CardDbase.db"))));
    }

    void threeElevatorsFrom254()
    {
        LanbusServer module;
        QVERIFY(module.listen(QStringLiteral("127.0.0.1"), 0));
        LanBusLink link;
        link.setAddress(module.address());
        QSqlQuery q(Db::connection());
        // The row has to exist with 254 already stored so that storeTopUpCounter has a row to
        // change to the last counter.
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO UserIcinfo (\"卡号\", PayDayTimes) VALUES ('300', '254')")));

        Owner owner = ownerWithElevators(QStringLiteral("254"));
        // The owner is passed so that it can be changed, and the test checks its counter after the
        // push. Worked numbers: 254 advances once per elevator, so A梯 gets 255, B梯 wraps to 0 and
        // C梯 gets 1.
        const OwnerTopUp::Result result = OwnerTopUp::pushOwnerTopUp(owner, QStringLiteral("1"), link);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.elevators.size(), 3);
        QStringList messages;
        QList<int> counters;
        for (const auto& e : result.elevators) {
            messages << e.message;
            counters << e.counter;
        }
        QCOMPARE(counters, QList<int>({ 255, 0, 1 }));
        QCOMPARE(messages, QStringList({ "A梯已更新！", "B梯已更新！", "C梯已更新！" }));
        // Card 300 = 01 2C, no date limit = FB FB FB with its check byte, then the counter.
        QCOMPARE(framesOf(module.takeLog()),
            QStringList({ "AA 0D 58 01 00 03 01 2C FB FB FB 4B FF 2F CC",
                "AA 0D 58 01 00 04 01 2C FB FB FB 4B 00 2D CC",
                "AA 0D 58 01 00 05 01 2C FB FB FB 4B 01 2B CC" }));

        QCOMPARE(owner.topUpCounter, 1);
        QSqlDatabase db = Db::connection();
        // storeTopUpCounter is called inside a transaction that the test opens and commits itself,
        // and only after the commit is the stored value read back.
        QVERIFY(db.transaction());
        QString error;
        QVERIFY2(OwnerTopUp::storeTopUpCounter(owner, &error), qPrintable(error));
        QVERIFY(db.commit());
        QCOMPARE(storedCounter(QStringLiteral("300")), QStringLiteral("1"));
    }

    // An elevator that does not answer gets its own message; the counter still moves on, and
    // an owner without a counter starts at 0.
    void unansweredElevatorStillAdvances()
    {
        LanbusServer module({ 3, 5 });
        QVERIFY(module.listen(QStringLiteral("127.0.0.1"), 0));
        // A 300 ms reply bound, so the unanswered elevator 4 costs little time.
        LanBusLink link(300);
        link.setAddress(module.address());
        // With no counter the push starts at 0: A梯 gets 0, the silent B梯 still takes 1, and C梯
        // gets 2, which is the owner's final counter.
        Owner owner = ownerWithElevators(QString(), QStringLiteral("2024-06-05"));
        const OwnerTopUp::Result result = OwnerTopUp::pushOwnerTopUp(owner, QStringLiteral("1"), link);
        QCOMPARE(result.elevators.size(), 3);
        QCOMPARE(result.elevators.at(1).message, QStringLiteral("B梯无返回数据！"));
        QCOMPARE(result.elevators.at(2).message, QStringLiteral("C梯已更新！"));
        QCOMPARE(result.elevators.at(2).counter, 2);
        QCOMPARE(owner.topUpCounter, 2);
        QCOMPARE(framesOf(module.takeLog()).first(),
            QStringLiteral("AA 0D 58 01 00 03 01 2C 05 06 18 7D 00 CA CC"));
    }

    void refusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("community");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("validUntil");
        QTest::addRow("no community number") << QString() << "300" << QString();
        QTest::addRow("community not a number") << "1a"
                                                << "300" << QString();
        QTest::addRow("owner number beyond two bytes") << "1"
                                                       << "70000" << QString();
    }
    void refusedBeforeAnythingIsSent()
    {
        QFETCH(QString, community);
        QFETCH(QString, number);
        QFETCH(QString, validUntil);
        LanbusServer module;
        QVERIFY(module.listen(QStringLiteral("127.0.0.1"), 0));
        LanBusLink link;
        link.setAddress(module.address());
        // The counter starts at 7, so the check further down shows that a refused push leaves it
        // untouched.
        Owner owner = ownerWithElevators(QStringLiteral("7"), validUntil);
        owner.number = numberFromText(number);
        const OwnerTopUp::Result result = OwnerTopUp::pushOwnerTopUp(owner, community, link);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.elevators.isEmpty());
        QCOMPARE(owner.topUpCounter, 7);
        // The short wait gives any stray frame time to reach the module before its log is checked
        // for being empty.
        QTest::qWait(50);
        QVERIFY(module.takeLog().isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestOwnerTopUp)
#include "tst_owner_topup.moc"
