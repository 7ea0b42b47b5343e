// The tab "电梯编号" in the real main window: the elevator list and its dialog, the elevator
// choosers and floor lists of the other tabs with their "全选", the setting cards on the
// in-process card issuer, and the card buttons held while a card transaction runs.

#include "AppTestSupport.h"

#include "InProcessIssuer.h"
#include "app/AdminCheck.h"
#include "app/FloorControlTab.h"
#include "app/MainWindow.h"
#include "app/RemoteTab.h"
#include "cards/Clock.h"
#include "db/Settings.h"
#include "issuer/CardLinkBusy.h"
#include "registers/ElevatorRegister.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

// Tests the elevator tab of the main window. Each test gets a fresh database from init and a
// window opened by openForm with the given rights, with message boxes recorded for comparison.
// Elevators are saved straight through ElevatorRegister before the window opens, so the list, the
// choosers of the other tabs and their floor lists are all built from the register. Dialogs are
// answered by handlers registered with onNextModal before the click that opens them. Card tests
// put an in-process issuer on the port named in the settings and read back what it holds.
const QString kNotice = QStringLiteral("提示");
const QString kCardNotice = QStringLiteral("制卡提示");
const QString kWarning = QStringLiteral("警告");

// Builds an Elevator from text as a form would give it: the number is optional, while basements
// and top floor go through numberFromText. The defaults are 64 floors, no basements and no custom
// floor order.
Elevator elevator(const QString& num, const QString& name, const QString& top = QStringLiteral("64"),
    const QString& down = QStringLiteral("0"), const QString& order = QString())
{
    Elevator d;
    d.number = ElevatorRegister::optionalNumberFromText(num);
    d.name = name;
    d.basements = ElevatorRegister::numberFromText(down);
    d.topFloor = ElevatorRegister::numberFromText(top);
    d.floorOrder = order;
    return d;
}

QStringList itemsOf(const QComboBox* chooser)
{
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i)
        items << chooser->itemText(i);
    return items;
}

QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Cell c of each top-level row in display order, so comparisons also check how the list is sorted.
QStringList column(const QTreeWidget* list, int c)
{
    QStringList cells;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        cells << list->topLevelItem(i)->text(c);
    return cells;
}

// Expected floor list: floors 1 to top first, then basements -1 to -down; floorNames(10, 3) gives
// "1层" to "10层", then "-1层", "-2层" and "-3层", 13 names.
QStringList floorNames(int top, int down)
{
    QStringList names;
    for (int i = 1; i <= top; ++i)
        names << QStringLiteral("%1层").arg(i);
    for (int j = 1; j <= down; ++j)
        names << QStringLiteral("-%1层").arg(j);
    return names;
}

// The first 16 bytes of the sector as 32 uppercase hex digits; 32 zeros means the block was never
// written on a blank card.
QString sectorHead(const SimCard& card, int sector)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(card.sectors.at(sector).data.data()), 16).toHex().toUpper());
}

} // namespace

class TestElevatorTab : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    std::unique_ptr<MainWindow> m_form;

    // Rights default to "1", which the number lock card case below treats as administrator rights.
    void openForm(const QString& rights = QStringLiteral("1"))
    {
        m_form = openMainWindow(m_session, MainWindow::ElevatorIndex, rights);
    }

    // Looks inside the given widget, or in the main window when none is given.
    template <typename T> T* control(const QString& name, QWidget* in = nullptr)
    {
        return controlOf<T>(in ? in : m_form.get(), name);
    }
    QTreeWidget* list() { return control<QTreeWidget>(QStringLiteral("devinfolist")); }
    void click(const QString& button, QWidget* in = nullptr) { control<QPushButton>(button, in)->click(); }
    void selectRow(int row) { list()->setCurrentItem(list()->topLevelItem(row)); }
    // Clicks 5 pixels inside the section at half the header's height, so the sort runs through a
    // real mouse click as it would for a user.
    void clickHeader(int section)
    {
        QHeaderView* header = list()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }

private slots:
    // A new database for every test, so no elevator or setting carries over between tests.
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        MessageBox::setRecording(true);
    }

    void cleanup() { closeMainWindow(m_form); }

    void choosersAndFloorListsFollowTheRegister()
    {
        QVERIFY(ElevatorRegister::SaveElevator(elevator("1", "A栋", "10", "3")));
        QVERIFY(ElevatorRegister::SaveElevator(elevator("2", "B栋", "18", "0", "1,1,2")));
        openForm();
        const QStringList names { QStringLiteral("A栋"), QStringLiteral("B栋") };
        // Choosers 8 and 10 start with "所有电梯"; choosers 9 and 11 list only the elevators.
        const QStringList withAll = QStringList { QStringLiteral("所有电梯") } + names;
        QCOMPARE(itemsOf(control<QComboBox>("spSkinComboBox8")), withAll);
        QCOMPARE(itemsOf(control<QComboBox>("spSkinComboBox10")), withAll);
        QCOMPARE(itemsOf(control<QComboBox>("spSkinComboBox9")), names);
        QCOMPARE(itemsOf(control<QComboBox>("spSkinComboBox11")), names);
        QCOMPARE(column(list(), 0), names);

        // "所有电梯": 64 floors, item k-1 at position k.
        auto* floorControl = m_form->findChild<FloorControlTab*>();
        QCOMPARE(itemsOf(control<QListWidget>("ljlc")), floorNames(64, 0));
        QCOMPARE(floorControl->immediateFloors().FloorPos.value(63), 64);

        // Basements follow the floors above ground; each list keeps its own table.
        control<QComboBox>("spSkinComboBox8")->setCurrentIndex(1);
        QCOMPARE(itemsOf(control<QListWidget>("ljlc")), floorNames(10, 3));
        // "-1层" is the eleventh item, index 10, right after the ten floors above ground.
        QCOMPARE(floorControl->immediateFloors().FloorPos.value(10), 11); // "-1层"
        QCOMPARE(floorControl->immediateFloors().FloorPos.value(12), 13); // "-3层"
        control<QComboBox>("spSkinComboBox10")->setCurrentIndex(2);
        // B栋's custom order "1,1,2" gives two floors at positions 1 and 3, not the eighteen floors
        // of its top floor.
        QCOMPARE(itemsOf(control<QListWidget>("lc")), (QStringList { "1层", "2层" }));
        QCOMPARE(floorControl->timedFloors().FloorPos, (QList<int> { 1, 3 }));
        // Changing the timed chooser left the immediate table at A栋's 13 floors.
        QCOMPARE(floorControl->immediateFloors().FloorCount, 13);

        // The remote list is built for its chooser when the tab is entered.
        control<QComboBox>("spSkinComboBox9")->setCurrentIndex(1);
        // Switching to the remote tab is what builds its floor list for the chooser set above.
        m_form->findChild<QTabWidget*>(QStringLiteral("mpc"))->setCurrentIndex(MainWindow::RemoteIndex);
        QCOMPARE(itemsOf(control<QListWidget>("spSkinCheckListBox1")), (QStringList { "1层", "2层" }));
        QCOMPARE(m_form->findChild<RemoteTab*>()->floors().FloorPos, (QList<int> { 1, 3 }));
    }

    // "全选" shows whether every floor of its list is ticked, also once the list is rebuilt for
    // another elevator.
    void tickAllFollowsItsFloorList_data()
    {
        // Each row names one tab's elevator chooser, its floor list and its "全选" box.
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QString>("floors");
        QTest::addColumn<QString>("tickAll");
        QTest::addRow("immediate control") << "spSkinComboBox8"
                                           << "ljlc"
                                           << "spSkinCheckRadioBox1";
        QTest::addRow("timed control") << "spSkinComboBox10"
                                       << "lc"
                                       << "allselect";
        QTest::addRow("remote") << "spSkinComboBox9"
                                << "spSkinCheckListBox1"
                                << "spSkinCheckRadioBox7";
    }
    void tickAllFollowsItsFloorList()
    {
        QFETCH(QString, chooser);
        QFETCH(QString, floors);
        QFETCH(QString, tickAll);
        QVERIFY(ElevatorRegister::SaveElevator(elevator("1", "A栋", "10", "3")));
        QVERIFY(ElevatorRegister::SaveElevator(elevator("2", "B栋", "18", "0", "1,1,2")));
        openForm();
        auto* elevators = control<QComboBox>(chooser);
        auto* list = control<QListWidget>(floors);
        auto* selectAll = control<QCheckBox>(tickAll);
        // Chosen by text, because choosers 8 and 10 have "所有电梯" first, so the same elevator sits
        // at different indexes in different rows.
        elevators->setCurrentIndex(elevators->findText(QStringLiteral("A栋")));
        selectAll->click();
        // A栋 has 10 floors plus 3 basements.
        QCOMPARE(list->count(), 13);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Checked);

        // Rebuilding the list for B栋 leaves two unticked floors, so "全选" clears.
        elevators->setCurrentIndex(elevators->findText(QStringLiteral("B栋")));
        QCOMPARE(list->count(), 2);
        QVERIFY(!selectAll->isChecked());
        // The box follows the items: ticked only while both are ticked, cleared again when one is
        // unticked.
        list->item(0)->setCheckState(Qt::Checked);
        QVERIFY(!selectAll->isChecked());
        list->item(1)->setCheckState(Qt::Checked);
        QVERIFY(selectAll->isChecked());
        list->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!selectAll->isChecked());
    }

    // With no elevators, chooser 8 holds only "所有电梯" and the elevator-only choosers are empty;
    // each action then refuses with its own notice.
    void emptyRegister()
    {
        openForm();
        QCOMPARE(itemsOf(control<QComboBox>("spSkinComboBox8")), QStringList { "所有电梯" });
        QVERIFY(itemsOf(control<QComboBox>("spSkinComboBox9")).isEmpty());
        QVERIFY(itemsOf(control<QComboBox>("spSkinComboBox11")).isEmpty());
        for (const char* button : { "spSkinButton23", "spSkinButton24" }) {
            click(QString::fromLatin1(button));
            QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "请选择一部电梯") });
        }
        // The number card button has its own title and text for the same refusal.
        click("spSkinButton25");
        QCOMPARE(
            MessageBox::takeRecords(), QList<MessageBox::Record> { box(kCardNotice, "请选中一部电梯！") });
        // Searching with an empty search text is refused.
        click("spSkinButton14");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "请先输入内容!") });
    }

    void addThroughTheDialog()
    {
        QVERIFY(ElevatorRegister::SaveElevator(elevator("2", "B栋")));
        openForm();
        onNextModal([this](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("电梯信息"));
            // With number 2 already taken, the dialog proposes number 1, times 5, 1 and 120, top
            // floor 64, and no custom order.
            QCOMPARE(control<QLineEdit>("devNo", dialog)->text(), QStringLiteral("1"));
            QCOMPARE(control<QSpinBox>("sxtime", dialog)->value(), 5);
            QCOMPARE(control<QSpinBox>("dxtime", dialog)->value(), 1);
            QCOMPARE(control<QSpinBox>("fkldtime", dialog)->value(), 120);
            QCOMPARE(control<QLineEdit>("spSkinEdit2", dialog)->text(), QStringLiteral("64"));
            QVERIFY(!control<QGroupBox>("spSkinGroupBox3", dialog)->isChecked());
            control<QLineEdit>("devname", dialog)->setText(QStringLiteral("A栋"));
            control<QSpinBox>("sxtime", dialog)->setValue(9);
            // spSkinButton2 saves without making a card; spSkinButton1 saves and then makes the
            // card.
            click("spSkinButton2", dialog);
        });
        click("spSkinButton22");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "设备信息保存成功!") });
        // The new elevator is appended after B栋 and becomes the current row and the session's
        // current elevator.
        QCOMPARE(column(list(), 0), (QStringList { "B栋", "A栋" }));
        QCOMPARE(list()->currentItem()->text(1), QStringLiteral("1"));
        QCOMPARE(list()->currentItem()->text(5), QStringLiteral("9")); // kzqtime follows sxtime
        QCOMPARE(m_session.currentElevator.name, QStringLiteral("A栋"));
        QCOMPARE(itemsOf(control<QComboBox>("spSkinComboBox8")), (QStringList { "所有电梯", "B栋", "A栋" }));
        QCOMPARE(itemsOf(control<QComboBox>("spSkinComboBox9")), (QStringList { "B栋", "A栋" }));

        // Modify: the dialog shows the selected elevator; a cancel changes nothing.
        selectRow(0);
        onNextModal([this](QDialog* dialog) {
            QCOMPARE(control<QLineEdit>("devname", dialog)->text(), QStringLiteral("B栋"));
            control<QLineEdit>("devname", dialog)->setText(QStringLiteral("changed"));
            click("spSkinButton3", dialog);
        });
        click("spSkinButton23");
        QVERIFY(MessageBox::takeRecords().isEmpty());
        QCOMPARE(list()->topLevelItem(0)->text(0), QStringLiteral("B栋"));

        // A new number is saved as a new elevator next to the old one, under a name of its own,
        // and the list shows both.
        onNextModal([this](QDialog* dialog) {
            control<QLineEdit>("devNo", dialog)->setText(QStringLiteral("7"));
            control<QLineEdit>("devname", dialog)->setText(QStringLiteral("C栋"));
            click("spSkinButton2", dialog);
        });
        click("spSkinButton23");
        QCOMPARE(column(list(), 1), (QStringList { "2", "1", "7" }));
        QCOMPARE(ElevatorRegister::allRows().size(), 3);
    }

    // A refused save keeps the dialog open with what was typed and stores nothing.
    void refusedSaveKeepsTheDialogOpen_data()
    {
        // Each row is typed into the dialog and must be refused with the given warning.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("message");
        QTest::addRow("no number, no name") << ""
                                            << ""
                                            << "64"
                                            << "电梯编号不能为空，请添加!";
        QTest::addRow("no name") << "5"
                                 << ""
                                 << "64"
                                 << "电梯名称不能为空，请添加!";
        QTest::addRow("top floor not a number") << "5"
                                                << "C栋"
                                                << "abc"
                                                << "顶层楼层必须是0到64之间的整数!";
        QTest::addRow("number of another elevator") << "2"
                                                    << "C栋"
                                                    << "64"
                                                    << "编号为2的电梯已存在，请重新填写!";
    }

    void refusedSaveKeepsTheDialogOpen()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, top);
        QFETCH(QString, message);
        QVERIFY(ElevatorRegister::SaveElevator(elevator("2", "B栋")));
        openForm();
        // Both save buttons, with and without the card, must refuse the same way.
        for (const char* saveButton : { "spSkinButton2", "spSkinButton1" }) {
            bool stayedOpen = false;
            // Captures by reference so the handler can report whether the dialog stayed open; it
            // checks this after the refused click and then cancels to close the dialog.
            onNextModal([&](QDialog* dialog) {
                control<QLineEdit>("devNo", dialog)->setText(number);
                control<QLineEdit>("devname", dialog)->setText(name);
                control<QLineEdit>("spSkinEdit2", dialog)->setText(top);
                click(QString::fromLatin1(saveButton), dialog);
                stayedOpen = dialog->isVisible() && control<QLineEdit>("devname", dialog)->text() == name;
                click("spSkinButton3", dialog);
            });
            click("spSkinButton22");
            QVERIFY(stayedOpen);
            QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kWarning, message) });
            // Only B栋 remains in the register and in the list.
            const QVector<ElevatorRegister::Row> rows = ElevatorRegister::allRows();
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().elevator.name, QStringLiteral("B栋"));
            QCOMPARE(list()->topLevelItemCount(), 1);
        }
    }

    // One direction flag in the session is shared by all columns; the trace is consistent with
    // sorting in the flag's direction and then flipping it: true sorts column 1 ascending and
    // becomes false, the next click sorts descending, and column 0 then sorts ascending.
    void sortingSharesOneDirection()
    {
        for (const auto& [num, name] : { std::pair { "10", "b" }, { "2", "A" }, { "1", "c" } })
            QVERIFY(ElevatorRegister::SaveElevator(elevator(num, name)));
        openForm();
        m_session.sortAscending = true;
        clickHeader(1);
        // Numbers sort by value, 1, 2, 10, not as text.
        QCOMPARE(column(list(), 1), (QStringList { "1", "2", "10" }));
        QVERIFY(!m_session.sortAscending);
        clickHeader(1);
        QCOMPARE(column(list(), 1), (QStringList { "10", "2", "1" }));
        clickHeader(0);
        // Names sort without regard to case: "A", "b", "c".
        QCOMPARE(column(list(), 0), (QStringList { "A", "b", "c" }));
    }

    void searchAndRefresh()
    {
        QVERIFY(ElevatorRegister::SaveElevator(elevator("1", "A栋")));
        QVERIFY(ElevatorRegister::SaveElevator(elevator("2", "B栋")));
        openForm();
        // With search field index 1, the text "B栋" matches the elevator numbered 2, so this field
        // searches names.
        control<QComboBox>("devseacbb")->setCurrentIndex(1);
        control<QLineEdit>("devseacon")->setText(QStringLiteral("B栋"));
        click("spSkinButton14");
        QCOMPARE(column(list(), 1), QStringList { "2" });
        control<QLineEdit>("devseacon")->setText(QStringLiteral("B"));
        click("spSkinButton14");
        QCOMPARE(list()->topLevelItemCount(), 0); // no partial matches
        // Refresh brings back every elevator.
        click("spSkinButton15");
        QCOMPARE(column(list(), 1), (QStringList { "1", "2" }));
    }

    void deleteAsks()
    {
        QVERIFY(ElevatorRegister::SaveElevator(elevator("1", "A栋")));
        QVERIFY(ElevatorRegister::SaveElevator(elevator("2", "B栋")));
        openForm();
        selectRow(1);
        // The first answer is No, so both rows stay; the second is Yes and removes the selected
        // row, B栋.
        MessageBox::setNextAnswer(MessageBox::No);
        click("spSkinButton24");
        QCOMPARE(
            MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "确认要删除选中的电梯吗?") });
        QCOMPARE(list()->topLevelItemCount(), 2);

        MessageBox::setNextAnswer(MessageBox::Yes);
        click("spSkinButton24");
        QCOMPARE(column(list(), 0), QStringList { "A栋" });
        QCOMPARE(ElevatorRegister::allRows().size(), 1);
        QCOMPARE(ElevatorRegister::allRows().first().elevator.number, 1);
    }

    // An elevator deleted by another workstation after the list was filled: choosing its row
    // leaves nothing of the elevator chosen before in reach of 修改 and the number card.
    void elevatorGoneMeanwhileIsNotTakenForThePreviousOne()
    {
        QVERIFY(ElevatorRegister::SaveElevator(elevator("1", "A栋")));
        QVERIFY(ElevatorRegister::SaveElevator(elevator("2", "B栋")));
        openForm();
        selectRow(0);
        QCOMPARE(m_session.currentElevator.number, 1);
        // Deleted directly in the register after the list was filled; one row goes.
        QCOMPARE(ElevatorRegister::DeleteElevator(2), 1);
        selectRow(1);
        // The row's elevator is gone, so the current elevator is cleared instead of keeping number
        // 1.
        QCOMPARE(m_session.currentElevator.number, std::nullopt);
        QCOMPARE(m_session.currentElevator.name, QString());
        click("spSkinButton23");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "请选择一部电梯") });
    }

    // Every button of the window that starts a card or LAN bus exchange, tab by tab; the others
    // stay usable.
    void cardButtonsAreHeldWhileACardTransactionRuns()
    {
        openForm();
        const QStringList cardButtons {
            "spSkinButton25", "Blockdev", "spSkinButton31", // elevators
            "spSkinButton30", "spSkinButton13", "spSkinButton65", // read card
            "makefunCard", "bFUNLock", "spSkinButton21", // function settings
            // factory settings
            "spSkinButton38", "spSkinButton42", "spSkinButton29", "spSkinButton20", "spSkinButton47",
            "spSkinButton59", "spSkinButton61", "spSkinButton60", "spSkinButton64", // card change, records
            "spSkinButtonMakeyz", "spSkinButton44", // owner and property cards
            "spSkinButton27", "spSkinButton7", "spSkinButton39", // floor control
            "spSkinButton52", "spSkinButton53", "spSkinButton37", "spSkinButton57", "spSkinButton9", // remote
            "spSkinButton51", // port scan
        };
        const QStringList otherButtons { "spSkinButton22", "spSkinButton32", "spSkinButton16",
            "spSkinButtonAddyz", "spSkinButton54" };
        // The number card dialog already exists as a child of the window, so its OK button can be
        // checked without opening it.
        auto* ok = control<QPushButton>("spSkinButton1", m_form->findChild<QDialog*>("NumberCardDialog"));
        auto* held = control<QPushButton>("spSkinButton33");
        // Leaving busy must not simply enable everything: a button disabled beforehand stays
        // disabled.
        held->setEnabled(false); // disabled for its own reason: stays so
        {
            // While busy is alive, every card button and the dialog's OK button are disabled and
            // the other buttons stay enabled; once it is gone, they are enabled again.
            CardLinkBusy busy;
            QVERIFY(busy.acquired());
            for (const QString& name : cardButtons)
                QVERIFY2(!control<QPushButton>(name)->isEnabled(), qPrintable(name));
            QVERIFY(!ok->isEnabled());
            for (const QString& name : otherButtons)
                QVERIFY2(control<QPushButton>(name)->isEnabled(), qPrintable(name));
        }
        for (const QString& name : cardButtons)
            QVERIFY2(control<QPushButton>(name)->isEnabled(), qPrintable(name));
        QVERIFY(ok->isEnabled());
        QVERIFY(!held->isEnabled());
    }

    // An operator makes the elevator number card and the time card; the number lock card is
    // for administrators.
    void settingCards_data()
    {
        // An empty message means a refusal with the no-rights notice, and an empty block0 means
        // sector 1 keeps its zeros.
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>(
            "block0"); // as stored, community number low byte first; empty: nothing written
        QTest::addRow("operator, elevator number card") << "0"
                                                        << "spSkinButton25"
                                                        << "制作成功！"
                                                        << "0B00FFFE010305010578FFFFFFFFFFFF";
        QTest::addRow("operator, time card") << "0"
                                             << "spSkinButton31"
                                             << "制作成功！"
                                             << "0B00FFDC0A00050E13091102FFFFFFFF";
        QTest::addRow("operator, number lock card") << "0"
                                                    << "Blockdev" << QString() << QString();
        QTest::addRow("administrator, number lock card") << "1"
                                                         << "Blockdev"
                                                         << "制作成功！"
                                                         << "0B00FFDC0CFFFFFFFFFFFFFFFFFFFF00";
    }

    void settingCards()
    {
        QFETCH(QString, rights);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, block0);
        // The issuer lives only for this test, holding a blank card with serial 1, 2, 3, 4 on the
        // port saved in the settings.
        InProcessIssuer issuer;
        issuer.model().placeCard(SimCard::blank({ 1, 2, 3, 4 }, 1));
        QVERIFY(saveSettings(
            { { QStringLiteral("ComPort"), issuer.portName() }, { QStringLiteral("xqno"), "11" } }));
        QVERIFY(ElevatorRegister::SaveElevator(elevator("3", "C栋")));
        // A fixed clock makes the time card's bytes predictable.
        Clock::setNowForTesting(QDateTime(QDate(2017, 9, 19), QTime(14, 5, 30)));
        openForm(rights);
        selectRow(0);
        // Only the number card opens a dialog; it is confirmed at once without ticking the clock
        // box.
        if (button == QLatin1String("spSkinButton25"))
            onNextModal([this](QDialog* dialog) { click("spSkinButton1", dialog); });
        click(button);

        const QList<MessageBox::Record> expected = message.isEmpty()
            ? QList<MessageBox::Record> { box(kNotice, noRightsText()) }
            : QList<MessageBox::Record> { box(kCardNotice, message) };
        QCOMPARE(MessageBox::takeRecords(), expected);
        QCOMPARE(
            sectorHead(issuer.model().card(), 1), block0.isEmpty() ? QString(32, QLatin1Char('0')) : block0);
        // The progress bar is back at 0 afterwards, both after a write and after a refusal.
        QCOMPARE(control<QProgressBar>("ProgressBar1")->value(), 0);
    }
};

QTEST_MAIN(TestElevatorTab)
#include "tst_elevator_tab.moc"
