// The card queue against the card issuer model in process: each new card laid on the reader
// gets the next owner's card, the queue waits for it to be lifted, a failed card is tried once
// more, a card of another owner asks first, and skip, pause and stop leave the summary right.

#include "InProcessIssuer.h"
#include "QueueOwner.h"
#include "cards/WritePreparation.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "reading/CardDecoders.h"
#include "registers/CardQueue.h"
#include "registers/IssueRecords.h"
#include "registers/OwnerCardIssue.h"
#include "registers/OwnerRegister.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr quint8 kWriteSector = 0x28;
constexpr int kWait = 10000; // ms for anything the queue does within a few polls

SimCard blankCard(quint8 n)
{
    return SimCard::blank({ 0xC0, 0x00, 0x00, n }, 1);
}

// The owner number the card carries, none for a card that is no owner card of community 11.
std::optional<int> numberOn(const SimCard& card)
{
    return ownerNumberOnCard(BlockBytesToText(card.sectors.at(1).data.data()), 11);
}

QStringList results(const CardQueue& queue)
{
    QStringList out;
    for (const QStringList& row : queue.summaryRows())
        out << row.at(1) + QLatin1Char(':') + row.at(3);
    return out;
}

} // namespace

class TestCardQueue : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<InProcessIssuer> m_issuer;
    QVector<SimCard> m_lifted; // the cards taken off the reader, in order

    IssuerModel& reader() { return m_issuer->model(); }
    void lift()
    {
        m_lifted.append(reader().card());
        reader().removeCard();
    }
    int writes() { return reader().framesReceived(kWriteSector); }
    // Waits a few polls and checks that the queue wrote nothing meanwhile.
    void expectNoWriteFor(int polls)
    {
        const int before = writes();
        QTest::qWait(polls * CardQueue::kPollIntervalMs);
        QCOMPARE(writes(), before);
    }

private slots:
    void init()
    {
        Db::close();
        QFile::remove(m_dir.filePath(QStringLiteral("CardDbase.db")));
        QVERIFY(Db::open(m_dir.filePath(QStringLiteral("CardDbase.db"))));
        m_issuer = std::make_unique<InProcessIssuer>();
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        for (int n : { 7, 8, 9, 10 })
            QCOMPARE(
                OwnerRegister::SaveOwner(queueOwner(n), SaveMode::Add), OwnerRegister::SaveResult::Saved);
        m_lifted.clear();
    }
    void cleanup() { m_issuer.reset(); }
    void cleanupTestCase() { Db::close(); }

    void eachNewCardGetsTheNextOwnerOnceLifted()
    {
        CardQueue queue({ 7, 8, 9 }, CardQueue::Options(QStringLiteral("管理员")));
        QSignalSpy done(&queue, &CardQueue::ownerDone);
        QSignalSpy finished(&queue, &CardQueue::finished);
        reader().placeCard(blankCard(1));
        queue.start();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kWait);
        QCOMPARE(queue.state(), CardQueue::State::WaitingForLift);
        expectNoWriteFor(3); // the written card stays on the reader: nothing more happens to it

        // Lifted and laid again, the card written in this run is not taken for a new one.
        lift();
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(), CardQueue::State::WaitingForCard, kWait);
        reader().placeCard(m_lifted.last());
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(), CardQueue::State::WaitingForLift, kWait);
        expectNoWriteFor(2);
        QCOMPARE(done.size(), 1);

        // A new card laid in the lifted card's place between two looks is the next card.
        lift();
        reader().placeCard(blankCard(2));
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, kWait);
        lift();
        reader().placeCard(blankCard(3));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
        lift();

        QCOMPARE(results(queue), QStringList({ "7:已写卡", "8:已写卡", "9:已写卡" }));
        QCOMPARE(numberOn(m_lifted.at(0)), std::optional<int>(7));
        QCOMPARE(numberOn(m_lifted.at(2)), std::optional<int>(8));
        QCOMPARE(numberOn(m_lifted.at(3)), std::optional<int>(9));
        QCOMPARE(queue.items().at(1).uid, QStringLiteral("C0000002"));
        QVector<IssueRecord> records;
        QVERIFY(IssueRecords::all(records));
        QCOMPARE(records.size(), 3);
        QCOMPARE(queue.instruction(), QStringLiteral("结束：已写 3 张，失败 0，未写 0"));
    }

    void aFailedCardIsTriedOnceMoreWhenLaidAgain()
    {
        CardQueue queue({ 7, 8, 9 }, CardQueue::Options(QStringLiteral("管理员")));
        QSignalSpy failedOnce(&queue, &CardQueue::attemptFailed);
        QSignalSpy done(&queue, &CardQueue::ownerDone);
        QSignalSpy finished(&queue, &CardQueue::finished);
        // Owner 7: the first write fails, the same card laid again takes it.
        reader().injectFault(IssuerFault::Status, 0, kWriteSector, 5);
        reader().placeCard(blankCard(1));
        queue.start();
        QTRY_COMPARE_WITH_TIMEOUT(failedOnce.size(), 1, kWait);
        QCOMPARE(failedOnce.at(0).at(1).toString(), QStringLiteral("信息写入失败！"));
        QCOMPARE(queue.items().at(0).result, CardQueueItem::Result::Left);
        lift();
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(), CardQueue::State::WaitingForCard, kWait);
        reader().placeCard(m_lifted.last());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kWait);

        // Owner 8: both tries fail; the owner is given up and 9 takes the next card.
        reader().injectFault(IssuerFault::Status, 0, kWriteSector, 10);
        lift();
        reader().placeCard(blankCard(2));
        QTRY_COMPARE_WITH_TIMEOUT(failedOnce.size(), 2, kWait);
        lift();
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(), CardQueue::State::WaitingForCard, kWait);
        reader().placeCard(m_lifted.last());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, kWait);
        lift();
        reader().placeCard(blankCard(3));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);

        QCOMPARE(results(queue), QStringList({ "7:已写卡", "8:失败", "9:已写卡" }));
        QCOMPARE(queue.items().at(1).cause, QStringLiteral("信息写入失败！"));
        QCOMPARE(queue.items().at(1).attempts, CardQueue::kAttempts);
        QVector<IssueRecord> records;
        QVERIFY(IssueRecords::all(records));
        QCOMPARE(records.size(), 2);
    }

    void aCardOfAnotherOwnerIsOverwrittenOnlyAfterYes()
    {
        reader().placeCard(blankCard(1));
        Owner seven;
        QVERIFY(OwnerRegister::LoadOwner(7, seven));
        QVERIFY(MakeOwnerCard(seven, QStringLiteral("管理员"), false, {}).written());

        CardQueue queue({ 8 }, CardQueue::Options(QStringLiteral("管理员")));
        QStringList asked;
        bool answer = false;
        queue.setOverwriteQuestion([&](const Owner& o, int onCard) {
            asked << QString::number(o.number) + QLatin1Char('>') + QString::number(onCard);
            return answer;
        });
        QSignalSpy finished(&queue, &CardQueue::finished);
        queue.start();
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, kWait);
        QCOMPARE(asked.at(0), QStringLiteral("8>7"));
        QCOMPARE(queue.state(), CardQueue::State::WaitingForLift);
        QVERIFY(queue.instruction().contains(QStringLiteral("未改写")));
        expectNoWriteFor(2); // the "no" stands while the card lies there
        QCOMPARE(numberOn(reader().card()), std::optional<int>(7));

        answer = true;
        lift();
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(), CardQueue::State::WaitingForCard, kWait);
        reader().placeCard(m_lifted.last());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(numberOn(reader().card()), std::optional<int>(8));
    }

    void skipPauseAndStopLeaveTheSummaryRight()
    {
        CardQueue queue({ 7, 8, 9, 10 }, CardQueue::Options(QStringLiteral("管理员")));
        QSignalSpy done(&queue, &CardQueue::ownerDone);
        QSignalSpy finished(&queue, &CardQueue::finished);
        reader().placeCard(blankCard(1));
        queue.start();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kWait);
        lift();
        QTRY_COMPARE_WITH_TIMEOUT(queue.state(), CardQueue::State::WaitingForCard, kWait);
        QCOMPARE(queue.instruction(), QStringLiteral("请放卡：用户 8 业主8"));

        queue.skip(); // owner 8 is given up before a card was laid for it
        QCOMPARE(queue.instruction(), QStringLiteral("请放卡：用户 9 业主9"));
        queue.pause();
        QCOMPARE(queue.state(), CardQueue::State::Paused);
        reader().placeCard(blankCard(2));
        expectNoWriteFor(3);
        queue.resume();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 3, kWait);
        QCOMPARE(numberOn(reader().card()), std::optional<int>(9));

        queue.stop();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(queue.state(), CardQueue::State::Finished);
        lift();
        reader().placeCard(blankCard(3));
        expectNoWriteFor(2);
        QCOMPARE(results(queue), QStringList({ "7:已写卡", "8:失败", "9:已写卡", "10:未写" }));
        QCOMPARE(queue.items().at(1).cause, QStringLiteral("已跳过"));
        QCOMPARE(queue.instruction(), QStringLiteral("结束：已写 2 张，失败 1，未写 1"));

        // The summary exported: a header and one row per owner.
        const QString path = m_dir.filePath(QStringLiteral("summary.tsv"));
        QString message;
        QVERIFY(queue.exportSummary(true, path, &message));
        QCOMPARE(message, QStringLiteral("批量制卡结果保存成功!\n") + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll())
                                      .remove(QChar(0xFEFF))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0).trimmed(), CardQueue::summaryHeads().join(QLatin1Char('\t')));
        QCOMPARE(lines.at(2).trimmed(), QStringLiteral("2\t8\t业主8\t失败\t\t已跳过"));
    }

    void anOwnerThatCannotBeWrittenPassesTheCardOn()
    {
        // Owner 99 does not exist: the card goes to owner 7 at once, without a lift.
        CardQueue queue({ 99, 7 }, CardQueue::Options(QStringLiteral("管理员")));
        QSignalSpy finished(&queue, &CardQueue::finished);
        reader().placeCard(blankCard(1));
        queue.start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
        QCOMPARE(results(queue), QStringList({ "99:失败", "7:已写卡" }));
        QCOMPARE(numberOn(reader().card()), std::optional<int>(7));
    }
};

QTEST_MAIN(TestCardQueue)
#include "tst_card_queue.moc"
