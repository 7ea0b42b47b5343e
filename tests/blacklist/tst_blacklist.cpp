// The blacklist of an elevator: who is listed, the card that carries it, and the flags that
// follow only a written card; through the register, the dialog and the command line.

#include "AppTestSupport.h"
#include "CliRun.h"
#include "InProcessIssuer.h"
#include "app/BlacklistDialog.h"
#include "app/OwnerListModel.h"
#include "app/OwnerTab.h"
#include "db/Settings.h"
#include "issuer/CardTransactions.h"
#include "reading/CardDecoders.h"
#include "registers/Blacklist.h"
#include "registers/ElevatorRegister.h"
#include "registers/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

// One row of the UserIcinfo table that init() inserts. flag goes into the 注销 column as text. Every
// slot of 1 to 8 not listed in slotsOfA is empty, except slot 8, which names B栋. So 101 to 104 and
// 106 all reach B栋 as well as A栋.
struct OwnerRow {
    const char* number;
    const char* name;
    const char* address;
    const char* flag; // 注销
    QList<int> slotsOfA; // slots (1 to 8) naming elevator "A栋"
};

// Owners of elevator A栋 (number 3), one of B栋, one with neither flag.
const QList<OwnerRow> kOwners = {
    { "101", "张三", "1-101", "1", { 1 } },
    { "102", "李四", "1-102", "1", { 2, 5 } }, // two slots name A栋: listed once
    { "103", "张三", "1-103", "1", { 3 } }, { "104", "王五", "1-104", "0", { 1 } },
    { "105", "赵六", "2-105", "1", {} }, // B栋 only
    { "106", "钱七", "1-106", "", { 1 } }, // neither active nor blacklisted
};

// Turns each entry's number into decimal text, keeping the order, so a result can be compared with
// a QStringList literal such as { "101", "102", "103" }.
QStringList numbers(const QVector<Blacklist::Entry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << QString::number(e.number);
    return out;
}

// Collects column 0 of each top-level item in display order. Column 0 holds the owner number, so
// the dialog tests compare the lists as number strings.
QStringList captions(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

// Reads 注销 of the row whose 卡号 equals number. If the query fails or finds no row, it returns "?",
// which matches neither "1" nor "0", so a missing owner fails the comparison instead of passing.
QString flagOf(const QString& number)
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("SELECT \"注销\" FROM \"UserIcinfo\" WHERE \"卡号\" = ?"));
    q.addBindValue(number);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("?");
}

} // namespace

// init() gives each test slot a fresh database in m_dir, a new in-process issuer and an empty
// Session. cleanup() destroys the issuer, so no card or open count carries over from one test to
// the next.
class TestBlacklist : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The issuer is created in init() and destroyed in cleanup(). Its port name is saved as the
    // ComPort setting, so every card read or write in a test goes to this simulated reader.
    std::unique_ptr<InProcessIssuer> m_issuer;
    // Passed by reference into every TabContext here, and reset in init(). numbersOnCard() decodes
    // with its current owner and property card.
    Session m_session;

    // Builds a new elevator record from the number text and the name, then saves it. A failed save
    // fails the check with the register's own error text.
    void addElevator(const QString& number, const QString& name)
    {
        Elevator e = ElevatorRegister::newElevator();
        e.number = ElevatorRegister::optionalNumberFromText(number);
        e.name = name;
        QString error;
        QVERIFY2(ElevatorRegister::SaveElevator(e, &error), qPrintable(error));
    }

    // The blocks of the card on the reader.
    CardImage cardOnReader()
    {
        // Loads the settings that init() saved, so ReadCard talks to the in-process issuer through
        // its port. The image is returned as ReadCard left it.
        LocalSettings s;
        LoadSettings(s);
        CardImage image;
        ReadCard(s, image);
        return image;
    }

    // The owner numbers on the blacklist card on the reader, as the read-card tab shows them.
    QString numbersOnCard()
    {
        // Decodes the card the way the read-card tab does, using the session's current owner and
        // current property card as context.
        const CardReading reading = decodeCard(
            cardOnReader(), ReadLookups(), m_session.currentOwner, m_session.currentPropertyCard);
        // The first decoded line names the card kind. Any other kind returns a marker text, so
        // comparing it with a list of numbers fails and shows what was read.
        if (reading.lines.value(0) != QStringLiteral("读取的IC卡为：黑名单卡"))
            return QStringLiteral("not a blacklist card");
        // The second line starts with the label "注销卡号: ". Dropping that many characters and
        // trimming leaves the space-separated numbers, such as "104 103 101".
        return reading.lines.value(1).mid(QStringLiteral("注销卡号: ").size()).trimmed();
    }

    // The caller owns the returned dialog and wraps it in unique_ptr. The first elevator item is
    // made current and then selectElevator() is called, which fills the user and blacklist lists
    // for A栋.
    BlacklistDialog* openDialog()
    {
        auto* dialog = new BlacklistDialog(TabContext { m_session, nullptr, {} }, nullptr);
        dialog->prepareToShow();
        auto* elevators = dialog->findChild<QTreeWidget*>(QStringLiteral("KZQList"));
        elevators->setCurrentItem(elevators->topLevelItem(0));
        dialog->selectElevator();
        return dialog;
    }

    // Checks every top-level item whose column 0 equals number. A number that is not listed leaves
    // the list unchanged.
    void tick(QTreeWidget* list, const QString& number)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == number)
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }

private slots:
    // With recording on, message boxes are recorded instead of shown, and tests read them back
    // with MessageBox::takeRecords().
    void initTestCase() { MessageBox::setRecording(true); }

    // Setup order matters: the database must exist before the settings and elevators are saved,
    // and the settings must name the issuer's port before any card is read or written.
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        m_issuer = std::make_unique<InProcessIssuer>();
        // xqno is saved as 11, next to the port.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() },
            { QStringLiteral("xqno"), QStringLiteral("11") } }));
        addElevator(QStringLiteral("3"), QStringLiteral("A栋"));
        addElevator(QStringLiteral("4"), QStringLiteral("B栋"));
        QSqlQuery q(Db::connection());
        for (const OwnerRow& o : kOwners) {
            // Four named columns plus kzqname1 to kzqname8 make twelve columns, bound in the same
            // order as values.
            QStringList columns { "\"卡号\"", "\"姓名\"", "\"住址\"", "\"注销\"" };
            QVariantList values { o.number, QString::fromUtf8(o.name), o.address, o.flag };
            // For 102 this writes A栋 in slots 2 and 5, B栋 in slot 8, and empty text in the other
            // five slots.
            for (int slot = 1; slot <= 8; ++slot) {
                columns << QStringLiteral("\"kzqname%1\"").arg(slot);
                values << (o.slotsOfA.contains(slot) ? QStringLiteral("A栋")
                        : slot == 8                  ? QStringLiteral("B栋")
                                                     : QString());
            }
            // Builds the column list and an equal number of "?" placeholders. For twelve columns
            // that is twelve placeholders joined by commas.
            q.prepare(QStringLiteral("INSERT INTO \"UserIcinfo\" (%1) VALUES (%2)")
                          .arg(columns.join(QLatin1Char(',')),
                              QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
            for (const QVariant& v : values)
                q.addBindValue(v);
            QVERIFY(q.exec());
        }
        // Clears whatever setup left in the session and drops any messages recorded during setup,
        // so each test sees only its own boxes.
        m_session = Session();
        MessageBox::takeRecords();
    }

    // Destroying the issuer here means the next init() starts with a new one, with its own open
    // count and card.
    void cleanup() { m_issuer.reset(); }

    // For A栋, flag "1" owners are active and flag "0" owners are blacklisted. 105 does not name
    // A栋, 106 has an empty flag, and 102 appears once even though two of its slots name A栋. For
    // B栋, slot 8 brings in 101 to 103.
    void listsOfAnElevator()
    {
        Blacklist::Lists lists;
        QVERIFY(Blacklist::ownersOf(QStringLiteral("A栋"), lists));
        QCOMPARE(numbers(lists.active), QStringList({ "101", "102", "103" }));
        QCOMPARE(numbers(lists.blacklisted), QStringList({ "104" }));
        QVERIFY(Blacklist::ownersOf(QStringLiteral("B栋"), lists));
        QCOMPARE(numbers(lists.active), QStringList({ "101", "102", "103", "105" })); // slot 8 names B栋
    }

    // field chooses what is matched: 0 the owner number, 1 the name, 2 the address. Only active
    // owners of A栋 are found, and only on an exact match.
    void search_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("name held by two") << 1 << QStringLiteral("张三") << QStringList { "101", "103" };
        QTest::addRow("blacklisted owner not found") << 1 << QStringLiteral("王五") << QStringList();
        QTest::addRow("other elevator's owner not found") << 0 << QStringLiteral("105") << QStringList();
        QTest::addRow("address exact") << 2 << QStringLiteral("1-102") << QStringList { "102" };
        QTest::addRow("no partial match") << 2 << QStringLiteral("1-10") << QStringList();
    }
    void search()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QVector<Blacklist::Entry> found;
        QVERIFY(Blacklist::searchActive(QStringLiteral("A栋"), field, text, found));
        QTEST(numbers(found), "found");
    }

    // The three pairs fix the boundary: pairs adding up to 88 are accepted, and 3 and 86, which
    // add up to 89, are refused.
    void capacity()
    {
        QVERIFY(!Blacklist::exceedsCapacity(2, 86));
        QVERIFY(Blacklist::exceedsCapacity(3, 86));
        QVERIFY(!Blacklist::exceedsCapacity(0, 88));
    }

    // With no card on the reader nothing is written: by the time the result is shown the lists
    // are as they were, nothing ticked, and no flag has changed.
    void failedWriteRestoresTheListsBeforeTheMessage_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addRow("加入黑名单") << true;
        QTest::addRow("移出黑名单") << false;
    }
    // Runs add or remove against an empty reader with the box really shown. A timer inspects the
    // dialog while the box is up, then accepts the box.
    void failedWriteRestoresTheListsBeforeTheMessage()
    {
        QFETCH(bool, add);
        std::unique_ptr<BlacklistDialog> dialog(openDialog());
        auto* users = dialog->findChild<QTreeWidget*>(QStringLiteral("KZQBMDlist"));
        auto* blacklist = dialog->findChild<QTreeWidget*>(QStringLiteral("KZQHMDlist"));
        if (add) {
            tick(users, QStringLiteral("101"));
            tick(users, QStringLiteral("103"));
        } else {
            tick(blacklist, QStringLiteral("104"));
        }
        // The box is shown for real, so that the lists can be looked at while it is up.
        MessageBox::setRecording(false);
        QString shown;
        QStringList usersThen, blacklistThen;
        // -1 stays if the box never appears, so the count comparison fails instead of passing by
        // default.
        int tickedThen = -1;
        // The card transaction runs events of its own: the box is awaited, not assumed.
        QTimer poll;
        // Checks every 10 ms for a modal dialog. The first one found is taken as the result box.
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Until a modal dialog is up this tick does nothing, and the timer keeps running.
            auto* messageBox = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!messageBox)
                return;
            poll.stop();
            // Reads the message text from the box's label while the lists are still as the action
            // left them.
            shown = messageBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            usersThen = captions(users);
            blacklistThen = captions(blacklist);
            // Counts the checked rows in both lists. It must be zero by the time the box shows.
            tickedThen = 0;
            for (QTreeWidget* list : { users, blacklist })
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    tickedThen += list->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
            // Accepting the box closes it, so the add or remove call below can return.
            messageBox->accept();
        });
        poll.start();
        // Returns only after the polled box has been accepted.
        add ? dialog->addToBlacklist() : dialog->removeFromBlacklist();
        // Turns recording back on, so later tests get records instead of real boxes.
        MessageBox::setRecording(true);
        QCOMPARE(shown, QStringLiteral("未检测到有效IC卡！"));
        // The user list and the blacklist keep their original members, and 101 to 103 still have
        // flag "1" while 104 keeps "0".
        QCOMPARE(usersThen, QStringList({ "101", "102", "103" }));
        QCOMPARE(blacklistThen, QStringList { "104" });
        QCOMPARE(tickedThen, 0);
        for (const char* n : { "101", "102", "103" })
            QCOMPARE(flagOf(QString::fromLatin1(n)), QStringLiteral("1"));
        QCOMPARE(flagOf(QStringLiteral("104")), QStringLiteral("0"));
    }

    // The buttons act on the elevator the operator selected: with the selection cleared, Qt's
    // current item still names A栋, but nothing is looked up or written.
    void buttonsNeedASelectedElevator()
    {
        // A blank card is on the reader, so any write that was attempted would reach it. The open
        // count below shows that none was.
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        std::unique_ptr<BlacklistDialog> dialog(openDialog());
        auto* elevators = dialog->findChild<QTreeWidget*>(QStringLiteral("KZQList"));
        auto* users = dialog->findChild<QTreeWidget*>(QStringLiteral("KZQBMDlist"));
        auto* blacklist = dialog->findChild<QTreeWidget*>(QStringLiteral("KZQHMDlist"));
        elevators->clearSelection();
        QVERIFY(elevators->currentItem());
        tick(users, QStringLiteral("101"));
        tick(blacklist, QStringLiteral("104"));
        dialog->findChild<QLineEdit*>(QStringLiteral("HMDSearchCon"))->setText(QStringLiteral("张三"));
        // Each of the four buttons is clicked once with no elevator selected, even though text and
        // ticks are present.
        for (const char* button : { "refreshhmdKZQ", "spSkinButton17", "spSkinButton40", "spSkinButton41" })
            dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        const MessageBox::Record choose = box(QStringLiteral("提示"), QStringLiteral("请选选择一部电梯!"));
        // Each click gives one identical prompt, four records in all.
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record>(4, choose));
        // Zero opens means the issuer's port was never opened, so nothing was read or written.
        QCOMPARE(m_issuer->opens(), 0);
        QCOMPARE(captions(users), QStringList({ "101", "102", "103" }));
        QCOMPARE(flagOf(QStringLiteral("101")), QStringLiteral("1"));
        QCOMPARE(flagOf(QStringLiteral("104")), QStringLiteral("0"));

        // Choosing B栋 by keyboard fills the lists with its owners.
        elevators->setCurrentItem(elevators->topLevelItem(1));
        // Making B栋 current refills the lists without calling selectElevator(). Its active owners
        // include 105, and its blacklist holds 104.
        QCOMPARE(captions(users), QStringList({ "101", "102", "103", "105" }));
        QCOMPARE(captions(blacklist), QStringList { "104" });
    }

    // Ticking 101 and 103 and adding them writes a card that lists 104, 103 and 101. It then sets
    // all three flags to "0" and leaves 102 active.
    void addWritesTheWholeBlacklistThenTheFlags()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        std::unique_ptr<BlacklistDialog> dialog(openDialog());
        auto* users = dialog->findChild<QTreeWidget*>(QStringLiteral("KZQBMDlist"));
        tick(users, QStringLiteral("101"));
        tick(users, QStringLiteral("103"));
        dialog->addToBlacklist();
        QCOMPARE(
            MessageBox::takeRecords(), { box(QStringLiteral("制卡提示"), QStringLiteral("制作成功！")) });
        // The added owners leave the user list, leaving only 102.
        QCOMPARE(captions(users), QStringList { "102" });
        // The ticked owners follow the existing entry, the last row first.
        QCOMPARE(numbersOnCard(), QStringLiteral("104 103 101"));
        for (const char* n : { "101", "103", "104" })
            QCOMPARE(flagOf(QString::fromLatin1(n)), QStringLiteral("0"));
        QCOMPARE(flagOf(QStringLiteral("102")), QStringLiteral("1"));
    }

    // With 104, the 87 inserted rows make 88 blacklisted owners of A栋. Two ticks bring the total
    // to 90, beyond what capacity() accepts, so the dialog refuses before opening the issuer.
    void tooManyTickedIsRefusedBeforeAnythingIsWritten()
    {
        QSqlQuery q(Db::connection());
        for (int i = 0; i < 87; ++i) {
            q.prepare(QStringLiteral(
                "INSERT INTO \"UserIcinfo\" (\"卡号\", \"注销\", \"kzqname1\") VALUES (?, '0', 'A栋')"));
            // Owner numbers 1000 to 1086 do not clash with the rows from init().
            q.addBindValue(QString::number(1000 + i));
            QVERIFY(q.exec());
        }
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        std::unique_ptr<BlacklistDialog> dialog(openDialog());
        auto* users = dialog->findChild<QTreeWidget*>(QStringLiteral("KZQBMDlist"));
        tick(users, QStringLiteral("101"));
        tick(users, QStringLiteral("102"));
        dialog->addToBlacklist();
        QCOMPARE(MessageBox::takeRecords(),
            { box(QStringLiteral("提示"), QStringLiteral("黑名单数量超出上限!")) });
        QCOMPARE(m_issuer->opens(), 0);
        // A refused add leaves the ticked owners' flags unchanged.
        QCOMPARE(flagOf(QStringLiteral("101")), QStringLiteral("1"));
    }

    void searchAndRefreshNeedTheirInputs()
    {
        // No elevator is selected here, so each action stops at its first missing input.
        std::unique_ptr<BlacklistDialog> dialog(
            new BlacklistDialog(TabContext { m_session, nullptr, {} }, nullptr));
        dialog->prepareToShow();
        // With an empty search text the prompt asks for a number. Once text is set, search and
        // refresh each ask for an elevator, giving the three records in this order.
        dialog->search();
        dialog->findChild<QLineEdit*>(QStringLiteral("HMDSearchCon"))->setText(QStringLiteral("张三"));
        dialog->search();
        dialog->refresh();
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record>({ box(QStringLiteral("提示"), QStringLiteral("请选输入卡号!")),
                box(QStringLiteral("提示"), QStringLiteral("请选选择一部电梯!")),
                box(QStringLiteral("提示"), QStringLiteral("请选选择一部电梯!")) }));
    }

    // The owner tab's button opens the blacklist dialog. onNextModal is given the steps to take
    // inside it: select A栋, tick 102, click the add button. Afterwards the tab's list must show
    // the change.
    void ownerTabOpensTheDialogAndRefreshesItsList()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        OwnerTab tab(TabContext { m_session, nullptr, {} });
        tab.FillOwnerList();
        onNextModal([this](QDialog* dialog) {
            auto* elevators = dialog->findChild<QTreeWidget*>(QStringLiteral("KZQList"));
            elevators->setCurrentItem(elevators->topLevelItem(0));
            static_cast<BlacklistDialog*>(dialog)->selectElevator();
            tick(dialog->findChild<QTreeWidget*>(QStringLiteral("KZQBMDlist")), QStringLiteral("102"));
            dialog->findChild<QPushButton*>(QStringLiteral("spSkinButton40"))->click();
        });
        tab.findChild<QPushButton*>(QStringLiteral("spSkinButton54"))->click();
        QCOMPARE(flagOf(QStringLiteral("102")), QStringLiteral("0"));
        const OwnerListModel* model = tab.model();
        // The column is found by its header text rather than by position, and the test fails if no
        // header reads 注销.
        int cancelColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("注销"))
                cancelColumn = c;
        QVERIFY(cancelColumn >= 0);
        QStringList cancelled;
        // Collects the rows whose 注销 cell reads 已注销, joining their first two columns. Only the
        // number of such rows is checked.
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, cancelColumn).data().toString() == QStringLiteral("已注销"))
                cancelled << model->index(r, 0).data().toString() + model->index(r, 1).data().toString();
        QCOMPARE(cancelled.size(), 2); // 102 now, 104 before
    }

    // The command line refuses to add 105 to elevator 3, exits with status 1 and names 105 without
    // opening the issuer. Removing 104 then succeeds and writes a card.
    void commandLineRemovesAndRefusesStrangers()
    {
        m_issuer->model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        // --database points each run at CardDbase.db in this test's temporary directory.
        const QString db = m_dir.filePath(QStringLiteral("CardDbase.db"));
        const CliRun stranger = runCliInProcess({ "blacklist", "add", "3", "105", "--database", db });
        QCOMPARE(stranger.status, 1);
        QVERIFY(stranger.err.contains(QStringLiteral("105")));
        QCOMPARE(m_issuer->opens(), 0);

        const CliRun removed = runCliInProcess({ "blacklist", "remove", "3", "104", "--database", db });
        QCOMPARE(removed.status, 0);
        // On success the run prints the same text the dialog shows, followed by a newline.
        QCOMPARE(removed.out, QStringLiteral("制作成功！\n"));
        // Removing 104 sets its flag back to "1".
        QCOMPARE(flagOf(QStringLiteral("104")), QStringLiteral("1"));
        // A block without entries stays empty (zero bytes); owner numbers start at 1.
        QCOMPARE(numbersOnCard(), QStringLiteral("0 0 0 0 0 0 0 0"));
    }
};

// QTEST_MAIN creates the application object that the dialogs and the owner tab need.
QTEST_MAIN(TestBlacklist)
#include "tst_blacklist.moc"
