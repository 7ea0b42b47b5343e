// liftcard-cli card issue owners: the owners without a card written one card each as the cards
// are laid on the reader (in process, an operator lifting each card once it is written and laying
// the next), one line per card on standard output, the prompts on standard error.

#include "CliRun.h"
#include "QueueOwner.h"

#include "InProcessIssuer.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "registers/OwnerCardIssue.h"
#include "registers/OwnerRegister.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

constexpr quint8 kDoneSignal = 0x18;

} // namespace

class TestCliCardQueue : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void ownersWithoutCardGetOneCardEach()
    {
        const QString database = m_dir.filePath(QStringLiteral("CardDbase.db"));
        QVERIFY(Db::open(database));
        InProcessIssuer issuer;
        IssuerModel& reader = issuer.model();
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), issuer.portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        for (int n : { 7, 8, 9 })
            QCOMPARE(
                OwnerRegister::SaveOwner(queueOwner(n), SaveMode::Add), OwnerRegister::SaveResult::Saved);
        // Owner 8 has a card already: --all-without-card leaves it out.
        reader.placeCard(SimCard::blank({ 0xC0, 0, 0, 8 }, 1));
        QVERIFY(MakeOwnerCard(queueOwner(8), QStringLiteral("user"), false, {}).written());
        QCOMPARE(OwnerRegister::numbersWithoutCard(), QVector<int>({ 7, 9 }));

        // The operator: each card written (its done signal) is lifted and the next laid.
        QList<SimCard> stack { SimCard::blank({ 0xC0, 0, 0, 1 }, 1), SimCard::blank({ 0xC0, 0, 0, 2 }, 1) };
        int handled = reader.framesReceived(kDoneSignal);
        reader.placeCard(stack.takeFirst());
        QTimer operatorHand;
        connect(&operatorHand, &QTimer::timeout, &operatorHand, [&] {
            if (reader.framesReceived(kDoneSignal) == handled)
                return;
            handled = reader.framesReceived(kDoneSignal);
            reader.removeCard();
            if (!stack.isEmpty())
                reader.placeCard(stack.takeFirst());
        });
        operatorHand.start(20);

        const CliRun run
            = runCliInProcess({ "card", "issue", "owners", "--all-without-card", "--database", database });
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out,
            QStringLiteral("用户 7 业主7\t已写卡\tC0000001\n用户 9 业主9\t已写卡\tC0000002\n"
                           "结束：已写 2 张，失败 0，未写 0\n"));
        QVERIFY2(run.err.startsWith(QStringLiteral("请放卡：用户 7 业主7\n")), qPrintable(run.err));
        QCOMPARE(OwnerRegister::numbersWithoutCard(), QVector<int>());

        // Owners named and the option together are refused.
        const CliRun both = runCliInProcess(
            { "card", "issue", "owners", "7", "--all-without-card", "--database", database });
        QCOMPARE(both.status, 2);
        QVERIFY(both.err.startsWith(QStringLiteral("用法")));
        Db::close();
    }
};

QTEST_MAIN(TestCliCardQueue)
#include "tst_cli_card_queue.moc"
