// "批量制卡" in the window: the owners the owner tab's button takes (ticked, or the list shown),
// and the queue's dialog against the card issuer model in process: the question before another
// owner's card is overwritten, the counts, the flash per card and the summary's export.

#include "AppTestSupport.h"
#include "InProcessIssuer.h"
#include "QueueOwner.h"

#include "app/CardQueueDialog.h"
#include "app/OwnerListModel.h"
#include "app/OwnerTab.h"
#include "db/Settings.h"
#include "registers/CardQueue.h"
#include "registers/OwnerCardIssue.h"
#include "registers/OwnerRegister.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>

// The test object shares one temporary directory, one Session, and the main window of the button
// test, which cleanup closes.
class TestCardQueueDialog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    std::unique_ptr<MainWindow> m_form;

    // findChild searches all descendants by object name and returns nullptr when none matches.
    template <typename T> T* control(QWidget* in, const QString& name) { return in->findChild<T*>(name); }

private slots:
    // Owners 7, 8 and 9 are saved in a new database for every test. Message boxes are recorded so
    // that takeRecords can check the questions and notices.
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        MessageBox::setRecording(true);
        for (int n : { 7, 8, 9 })
            QCOMPARE(
                OwnerRegister::SaveOwner(queueOwner(n), SaveMode::Add), OwnerRegister::SaveResult::Saved);
    }
    void cleanup() { closeMainWindow(m_form); }

    // Rows 2 and 0 are ticked, and a search for "8" refills the list with that one unticked owner.
    // batchOwners must still give the ticked owners, "7" and "9", without any question. With no
    // ticks it asks about the list shown: yes gives "8", no gives nothing, and the same question
    // is recorded twice.
    void theButtonTakesTheTickedOwnersOrTheListShown()
    {
        m_form = openMainWindow(m_session, MainWindow::OwnerIndex);
        auto* tab = m_form->findChild<OwnerTab*>();
        OwnerListModel* model = tab->model();
        tab->FillOwnerList();
        QCOMPARE(model->rowCount(), 3);
        QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
        QVERIFY(model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        // Ticks stay with the owners while the list is searched and filled again.
        control<QLineEdit>(tab, QStringLiteral("searchcon"))->setText(QStringLiteral("8"));
        tab->search();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->data(model->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(tab->batchOwners(), QStringList({ "7", "9" }));
        QCOMPARE(MessageBox::takeRecords().size(), 0);

        // Nothing ticked: the list shown, after a question.
        model->setTicked(QStringLiteral("7"), false);
        model->setTicked(QStringLiteral("9"), false);
        MessageBox::setNextAnswer(MessageBox::Yes);
        QCOMPARE(tab->batchOwners(), QStringList({ "8" }));
        MessageBox::setNextAnswer(MessageBox::No);
        QCOMPARE(tab->batchOwners(), QStringList());
        const MessageBox::Record asked { QStringLiteral("提示"),
            QStringLiteral("没有勾选用户，是否为列表中的 1 位用户批量制卡?") };
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record>({ asked, asked }));
    }

    // The issuer is reached through the saved ComPort, and community 11 is stored for the cards.
    // The first card is made owner 9's card, so writing owner 7 over it raises the question, which
    // is answered yes in advance. After one card the dialog moves to owner 8 and waits for another
    // card.
    void theDialogFollowsTheQueueAndExportsItsSummary()
    {
        InProcessIssuer issuer;
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), issuer.portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        // The first card carries owner 9's card: it is overwritten only after a yes.
        issuer.model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        Owner nine;
        QVERIFY(OwnerRegister::LoadOwner(9, nine));
        QVERIFY(MakeOwnerCard(nine, QStringLiteral("user"), false, {}).written());

        m_session = Session();
        m_session.loginUser = QStringLiteral("user");
        CardQueueDialog dialog(TabContext { m_session, nullptr, {} }, { 7, 8 });
        QStringList flashes;
        // The instruction label's style sheet is captured at each ownerDone, so two owners give
        // two captures.
        connect(&dialog.queue(), &CardQueue::ownerDone, &dialog,
            [&] { flashes << control<QLabel>(&dialog, QStringLiteral("queueInstruction"))->styleSheet(); });
        MessageBox::setNextAnswer(MessageBox::Yes);
        dialog.show();
        dialog.start();
        auto* counts = control<QLabel>(&dialog, QStringLiteral("queueCounts"));
        // QTRY_COMPARE keeps processing events until the text matches or the 10-second limit ends,
        // because the issuer answers asynchronously.
        QTRY_COMPARE_WITH_TIMEOUT(counts->text(), QStringLiteral("已写 1 张，失败 0，剩余 1"), 10000);
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record>({ { QStringLiteral("提示"),
                QStringLiteral("此卡已是本小区用户 9 的卡，是否改写为用户 7 业主7的卡?") } }));
        QCOMPARE(control<QLabel>(&dialog, QStringLiteral("queueOwner"))->text(),
            QStringLiteral("当前用户：8 业主8"));
        QCOMPARE(control<QProgressBar>(&dialog, QStringLiteral("queueProgress"))->value(), 1);

        // A new card with the bytes {1,2,3,5} lets the queue write owner 8. That row's card column
        // then reads 01020305.
        issuer.model().removeCard();
        issuer.model().placeCard(SimCard::blank({ 1, 2, 3, 5 }, 1));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.queue().state(), CardQueue::State::Finished, 10000);
        QCOMPARE(counts->text(), QStringLiteral("已写 2 张，失败 0，剩余 0"));
        QCOMPARE(flashes.size(), 2);
        QVERIFY(!flashes.at(0).isEmpty());
        auto* list = control<QTreeWidget>(&dialog, QStringLiteral("queueList"));
        QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("已写卡"));
        QCOMPARE(list->topLevelItem(1)->text(4), QStringLiteral("01020305"));
        QVERIFY(!control<QPushButton>(&dialog, QStringLiteral("queuePauseButton"))->isEnabled());

        // The notice's second line is the exported file's path. It must lie inside the temporary
        // directory and the file must exist.
        control<QPushButton>(&dialog, QStringLiteral("queueExportTsvButton"))->click();
        const QList<MessageBox::Record> shown = MessageBox::takeRecords();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0).text.startsWith(QStringLiteral("批量制卡结果保存成功!\n") + m_dir.path()));
        QVERIFY(QFile::exists(shown.at(0).text.section(QLatin1Char('\n'), 1)));
    }
};

// QTEST_MAIN builds a QApplication, because the dialog and the main window are widgets.
QTEST_MAIN(TestCardQueueDialog)
#include "tst_card_queue_dialog.moc"
