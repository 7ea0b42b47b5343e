// "未完成的制卡": a card command whose bookkeeping failed opens the dialog with its entry; an
// operator may only verify; an administrator's "补记" does the bookkeeping and the row goes.

#include "AppTestSupport.h"
#include "InProcessIssuer.h"
#include "app/AdminCheck.h"
#include "app/CardCommand.h"
#include "app/CardJournalDialog.h"
#include "db/Settings.h"
#include "registers/CardJournal.h"

#include <QSqlQuery>
#include <QTreeWidget>

class TestCardJournalDialog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<InProcessIssuer> m_issuer;
    Session m_session;

    TabContext context() { return TabContext { m_session, nullptr, {} }; }

    // Reads the setting 物业安全级别, which the function card's bookkeeping saves. The tests expect "0"
    // while the entry is unfinished and "1" once it is done.
    static QString propertyCardType()
    {
        QString value;
        readSetting(QStringLiteral("物业安全级别"), &value);
        return value;
    }

    // A function card made while the config row refuses updates: written, its settings not saved.
    void makeCardWhoseSettingsFail(const std::function<void(CardJournalDialog*)>& whileShown)
    {
        QSqlQuery q(Db::connection());
        // The trigger aborts every update of config, so writing the card succeeds but saving its
        // settings afterwards fails.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON config BEGIN SELECT "
                                      "RAISE(ABORT, 'disk I/O error'); END")));
        bool shown = false;
        QTimer watch; // the write itself lets events run: act once the dialog is up
        watch.setInterval(10);
        // Polls every 10 ms until the journal dialog is the active modal widget, then stops, so
        // the callback acts only once.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CardJournalDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            watch.stop();
            shown = true;
            // The trigger is dropped before the caller acts, so a completion done inside the
            // dialog can save the settings.
            QSqlQuery(Db::connection()).exec(QStringLiteral("DROP TRIGGER refuse"));
            whileShown(dialog);
            // Accepting ends the dialog's exec, which lets CardCommand::run return.
            dialog->accept();
        });
        watch.start();
        const CardRoadOutcome out
            = CardCommand::run(context(), nullptr, SettingCards::functionCard1(false, false));
        QVERIFY(out.afterFailed);
        QVERIFY(shown);
    }

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        MessageBox::setRecording(true);
        m_issuer = std::make_unique<InProcessIssuer>();
        // A blank card is placed on the simulated issuer for the function card to be written to.
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        // ComPort points the card command at the in-process issuer.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() } }));
        m_session = Session();
        // This user name is checked later as the operator of the journal entry.
        m_session.loginUser = QStringLiteral("王五");
    }
    void cleanup()
    {
        m_issuer.reset();
        MessageBox::takeRecords();
        MessageBox::setRecording(false);
        Db::close();
    }

    void theFailedCardIsShownAndAnOperatorMayOnlyVerify()
    {
        m_session.loginRights = QStringLiteral("0");
        makeCardWhoseSettingsFail([](CardJournalDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("未完成的制卡"));
            auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("journalList"));
            QCOMPARE(list->topLevelItemCount(), 1);
            QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("功能卡1"));
            QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("已写卡"));
            // Drops the boxes raised while the card was made, so only the clicks below are
            // compared.
            MessageBox::takeRecords();
            // With no row selected, verify asks for a selection first.
            list->setCurrentItem(nullptr);
            dialog->findChild<QPushButton*>(QStringLiteral("verifyButton"))->click();
            list->setCurrentItem(list->topLevelItem(0));
            // Complete and drop each need an administrator. This gives two refusals: the row
            // stays, and the setting is still "0".
            dialog->findChild<QPushButton*>(QStringLiteral("completeButton"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("dropButton"))->click();
            QCOMPARE(dialog->rowCount(), 1);
            QCOMPARE(propertyCardType(), QStringLiteral("0"));
            // Operators may verify: the card matches the entry, so the bookkeeping is done and the
            // row goes.
            dialog->findChild<QPushButton*>(QStringLiteral("verifyButton"))->click();
            const QString tip = QStringLiteral("提示");
            QCOMPARE(MessageBox::takeRecords(),
                (QList<MessageBox::Record> { { tip, QStringLiteral("请先选择一条制卡记录！") },
                    { tip, noRightsText() }, { tip, noRightsText() },
                    { tip, QStringLiteral("卡上的数据与制卡记录相符，已补记") } }));
            QCOMPARE(dialog->rowCount(), 0);
        });
        // Checked after the dialog closed: the verification saved the setting.
        QCOMPARE(propertyCardType(), QStringLiteral("1"));
    }

    void anAdministratorCompletesTheEntry()
    {
        m_session.loginRights = QStringLiteral("1");
        // The dialog is accepted at once, which leaves the entry for the dialog opened below.
        makeCardWhoseSettingsFail([](CardJournalDialog*) {});
        CardJournalDialog dialog(context());
        // refresh loads the unfinished entries into the list, here the one just left.
        QVERIFY(dialog.refresh());
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("journalList"));
        list->setCurrentItem(list->topLevelItem(0));
        MessageBox::takeRecords();
        dialog.findChild<QPushButton*>(QStringLiteral("completeButton"))->click();
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { { QStringLiteral("提示"), QStringLiteral("已补记") } }));
        QCOMPARE(dialog.rowCount(), 0);
        QCOMPARE(propertyCardType(), QStringLiteral("1"));
        QVector<CardJournal::Entry> entries;
        // The journal still holds the entry after completion, and its card names 王五, the session's
        // user, as operator.
        QVERIFY(CardJournal::list(true, entries));
        QCOMPARE(entries.at(0).card.operatorName, QStringLiteral("王五"));
    }
};

QTEST_MAIN(TestCardJournalDialog)
#include "tst_card_journal_dialog.moc"
