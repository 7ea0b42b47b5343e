// The tab "用户卡" in the real main window: an owner added with two elevators through the
// dialogs, shown, edited, searched, sorted and deleted; the refusals of the dialogs; the card
// made from the dialog listed among the owner's cards; owners imported from a spreadsheet with
// its columns mapped in the import dialog, and exported.

#include "../app/AppTestSupport.h"
#include "InProcessIssuer.h"
#include "OwnerFixtures.h"

#include "app/FileDialog.h"
#include "app/MainWindow.h"
#include "app/OwnerDialog.h"
#include "app/OwnerListModel.h"
#include "app/OwnerTab.h"
#include "db/Settings.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Titles of the message boxes recorded by MessageBox; the expected records below pair one of these
// with the exact text shown.
const QString kNotice = QStringLiteral("提示");
const QString kWarning = QStringLiteral("警告");

// Collects the text of every item in list order, including unchecked ones, so a comparison also
// pins the order in which the dialog lists them.
QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Keeps only items whose check state is Qt::Checked, in list order; partially checked items are
// left out.
QStringList checkedOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            items << list->item(i)->text();
    return items;
}

// Sets the check state of each named item, matched exactly; a text not in the list records a
// failure naming it and returns from the helper, leaving the remaining texts untouched.
void check(QListWidget* list, const QStringList& items, bool on = true)
{
    for (const QString& text : items) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// Joins the first two columns of each top-level row with '|', so an elevator row reads "A梯|101",
// and "B梯|" when its room column is empty.
QStringList rowsOf(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1);
    return rows;
}

QString stored(const QString& number, const QString& column)
{
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("SELECT * FROM \"UserIcinfo\" WHERE \"卡号\" = ?"));
    q.addBindValue(number);
    return q.exec() && q.next() ? q.record().value(column).toString() : QStringLiteral("<none>");
}

} // namespace

// Each test gets a fresh database with two elevators from init(), opens the main window on the
// owner tab through openForm(), and drives modal dialogs by registering a handler with
// onNextModal() before the click that opens them, since the dialog runs its own event loop.
class TestOwnerTab : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared with the main window; tests read currentOwner and sortAscending from it to see what
    // the tab decided.
    Session m_session;
    std::unique_ptr<MainWindow> m_form;

    // Rights "1" is the default used for most tests; "0" is passed where a refusal is expected.
    // Calling it again replaces the held window, so the previous one is destroyed first.
    void openForm(const QString& rights = QStringLiteral("1"))
    {
        m_form = openMainWindow(m_session, MainWindow::OwnerIndex, rights);
    }

    // Looks the named child up in the given widget, or in the main window when none is given, so
    // the same helper serves dialogs and the tab.
    template <typename T> T* control(const QString& name, QWidget* in = nullptr)
    {
        return controlOf<T>(in ? in : m_form.get(), name);
    }
    void click(const QString& button, QWidget* in = nullptr) { control<QPushButton>(button, in)->click(); }
    OwnerListModel* model() { return m_form->findChild<OwnerTab*>()->model(); }
    QTreeView* list() { return control<QTreeView>(QStringLiteral("spSkinListViewYZ")); }
    // Card numbers in the model's current row order, used to check the effect of searching,
    // sorting and importing.
    QStringList numbers()
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->number(r);
        return out;
    }
    // Selects the whole row through the selection model, as a user click would; the tab reacts to
    // this selection, which is how currentOwner and the elevator list change.
    void selectRow(int row)
    {
        list()->selectionModel()->select(
            model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Chooses the elevator in the open chooser, checks the floors, types the room number, adds.
    void chooseElevator(QDialog* chooser, const QString& name, const QStringList& floors, const QString& room)
    {
        // A missing elevator name fails the test and returns before any floor is checked.
        auto* elevators = control<QTreeWidget>("devinfolist", chooser);
        const QList<QTreeWidgetItem*> found = elevators->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        elevators->setCurrentItem(found.first());
        check(control<QListWidget>("lc", chooser), floors);
        control<QLineEdit>("spSkinEdit1", chooser)->setText(room);
        click("spSkinButton1", chooser);
    }

private slots:
    // Message boxes are recorded instead of shown, so takeRecords() can return them; elevator A梯
    // and elevator B梯 are saved before any window opens, so every test sees both in the chooser.
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        MessageBox::setRecording(true);
        QVERIFY(ElevatorRegister::SaveElevator(fixtureElevator("1", "A梯", "16", "2")));
        QVERIFY(
            ElevatorRegister::SaveElevator(fixtureElevator("2", "B梯", "64", "0", "-2,-1,1,2,3,4,5,0,0,6")));
    }

    // Closes the window opened by the test, if any, before the next init() opens a fresh database.
    void cleanup() { closeMainWindow(m_form); }

    void addShowEditSearchDelete()
    {
        openForm();
        // The handler is registered before the "add" click because the click blocks in the dialog
        // until it closes; the nested handlers for the chooser follow the same rule inside.
        onNextModal([this](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("用户信息"));
            // An empty register proposes card number 1, with zero uses and the whole-day time
            // window as defaults.
            QCOMPARE(control<QLineEdit>("Yzicno", dialog)->text(), QStringLiteral("1"));
            QCOMPARE(control<QLineEdit>("yxcount", dialog)->text(), QStringLiteral("0"));
            QCOMPARE(control<QLineEdit>("Yzstime", dialog)->text(), QStringLiteral("00:00:00"));
            QCOMPARE(control<QLineEdit>("Yzetime", dialog)->text(), QStringLiteral("23:59:59"));
            control<QLineEdit>("YzName", dialog)->setText(QStringLiteral("张三"));
            control<QLineEdit>("YzAddress", dialog)->setText(QStringLiteral("1栋101"));
            onNextModal([this](QDialog* chooser) {
                QCOMPARE(chooser->windowTitle(), QStringLiteral("选择电梯及设置楼层"));
                // Only the tail of A梯's floor list is compared: the top positive floors come
                // first, then the basements, highest first.
                QCOMPARE(itemsOf(control<QListWidget>("lc", chooser)).mid(14),
                    (QStringList { "15层", "16层", "-1层", "-2层" }));
                chooseElevator(chooser, QStringLiteral("A梯"), { "1层", "-1层" }, QStringLiteral("101"));
            });
            click("spSkinButton7", dialog);
            onNextModal([this](QDialog* chooser) {
                // Only the elevator not yet chosen is offered.
                QCOMPARE(control<QTreeWidget>("devinfolist", chooser)->topLevelItemCount(), 1);
                chooseElevator(chooser, QStringLiteral("B梯"), { "1层", "6层" }, QString());
            });
            click("spSkinButton7", dialog);
            QCOMPARE(itemsOf(control<QListWidget>("kzqListView", dialog)), (QStringList { "A梯", "B梯" }));
            control<QGroupBox>("weekGB", dialog)->setChecked(true);
            check(control<QListWidget>("Yzweek", dialog), { "星期一", "星期日" });
            click("spSkinButton1", dialog);
        });
        click("spSkinButtonAddyz");
        // takeRecords() both returns and clears the records, so each later comparison sees only
        // the boxes shown since.
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "用户信息保存成功!") });

        QCOMPARE(model()->rowCount(), 1);
        const OwnerRegister::ListRow row = model()->row(0);
        // The list row holds, in order, number, name, address, phone, active flag, two empty
        // columns, the chosen weekdays as "一 日 " and the two times.
        QCOMPARE((QStringList(row.begin(), row.end())),
            (QStringList { "1", "张三", "1栋101", "", "否", "", "", "一 日 ", "00:00:00", "23:59:59" }));
        QCOMPARE(stored("1", "lc1"),
            QStringLiteral("0000000100000000000000010000000000000000000000000000000000000000"));
        QCOMPARE(stored("1", "lc2").left(16), QStringLiteral("0000010000000010"));
        // Monday and Sunday checked give the first and last of the seven weekday digits.
        QCOMPARE(stored("1", "星期限制"), QStringLiteral("1000001"));
        auto* elevators = control<QTreeWidget>("yzkzqinfo");
        QCOMPARE(rowsOf(elevators), (QStringList { "A梯|101", "B梯|" }));
        // The floor list below the elevators shows A梯's floors, in the order they were chosen.
        QCOMPARE(itemsOf(control<QListWidget>("lclb")), (QStringList { "1层", "-1层" }));

        // Edit: the floors of B梯 are changed; unticking them all is refused first.
        selectRow(0);
        onNextModal([this](QDialog* dialog) {
            QCOMPARE(control<QLineEdit>("YzName", dialog)->text(), QStringLiteral("张三"));
            QVERIFY(control<QGroupBox>("weekGB", dialog)->isChecked());
            QCOMPARE(checkedOf(control<QListWidget>("Yzweek", dialog)), (QStringList { "星期一", "星期日" }));
            auto* chosen = control<QListWidget>("kzqListView", dialog);
            // Choosing row 1 makes B梯 the elevator whose floors spSkinButton8 opens for editing.
            chosen->setCurrentRow(1);
            onNextModal([this](QDialog* editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("修改楼层"));
                auto* floors = control<QListWidget>("lc", editor);
                QCOMPARE(checkedOf(floors), (QStringList { "1层", "6层" }));
                check(floors, { "1层", "6层" }, false);
                click("spSkinButton1", editor);
                QCOMPARE(MessageBox::takeRecords(),
                    QList<MessageBox::Record> { box(kWarning, "楼层不能为空,请添加!") });
                // The refusal leaves the floor editor open, so floors can be ticked again in the
                // same dialog.
                QVERIFY(editor->isVisible());
                check(floors, { "2层", "-2层" });
                control<QLineEdit>("spSkinEdit1", editor)->setText(QStringLiteral("202"));
                click("spSkinButton1", editor);
            });
            click("spSkinButton8", dialog);
            control<QLineEdit>("YzTel", dialog)->setText(QStringLiteral("555"));
            click("spSkinButton1", dialog);
        });
        click("spSkinButtonReEdityz");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "用户信息保存成功!") });
        QCOMPARE(model()->row(0)[OwnerRegister::PhoneColumn], QStringLiteral("555"));
        QCOMPARE(rowsOf(elevators), (QStringList { "A梯|101", "B梯|202" }));
        elevators->setCurrentItem(elevators->topLevelItem(1));
        // The click signal is emitted by hand, as a mouse click would, so the floor list shows
        // B梯's floors, now with the basement first.
        emit elevators->itemClicked(elevators->topLevelItem(1), 0);
        QCOMPARE(itemsOf(control<QListWidget>("lclb")), (QStringList { "-2层", "2层" }));

        // Search by name: exact only; an empty text asks for one.
        control<QComboBox>("searchtj")->setCurrentIndex(1);
        control<QLineEdit>("searchcon")->setText(QStringLiteral("张"));
        click("spSkinButton1");
        // A part of the name matches no owner, so the list is empty until the full name is typed.
        QCOMPARE(model()->rowCount(), 0);
        control<QLineEdit>("searchcon")->setText(QStringLiteral("张三"));
        click("spSkinButton1");
        QCOMPARE(numbers(), QStringList { "1" });
        control<QLineEdit>("searchcon")->clear();
        click("spSkinButton1");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "请先输入姓名!") });

        // Delete, answered Yes.
        selectRow(0);
        // The queued answer is taken by the confirmation question of the delete that follows.
        MessageBox::setNextAnswer(MessageBox::Yes);
        click("spSkinButtonDELyz");
        QCOMPARE(
            MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "确认删除此用户信息吗？") });
        QCOMPARE(model()->rowCount(), 0);
        // The row is gone from the table itself, not only from the list, and the elevator rows of
        // the deleted owner are cleared.
        QCOMPARE(stored("1", "姓名"), QStringLiteral("<none>"));
        QCOMPARE(elevators->topLevelItemCount(), 0);
    }

    void deleteRightsAndQuestions()
    {
        QCOMPARE(OwnerRegister::SaveOwner(fixtureOwner("3"), OwnerRegister::SaveMode::Add),
            OwnerRegister::SaveResult::Saved);
        QSqlQuery q(Db::connection());
        // "注销" is set to '0' directly in the table, which the list shows as "已注销"; deleting such
        // an owner asks a different question.
        QVERIFY(q.exec(QStringLiteral("UPDATE \"UserIcinfo\" SET \"注销\" = '0'")));
        // With rights "0" the delete is refused before the selection is looked at.
        openForm(QStringLiteral("0"));
        selectRow(0);
        click("spSkinButtonDELyz");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, "您没有权限操作，请使用管理员账户登录!") });

        openForm();
        QCOMPARE(model()->row(0)[OwnerRegister::ActiveColumn], QStringLiteral("已注销"));
        // Without a selected row both delete and edit ask for one, in the order clicked.
        click("spSkinButtonDELyz");
        click("spSkinButtonReEdityz");
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> {
                box(kNotice, "请选中一条用户信息!"), box(kNotice, "请选中一条用户信息!") }));
        selectRow(0);
        // No answer is queued here, and the owner survives, so the question is answered No.
        click("spSkinButtonDELyz"); // answered No
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, "此用户已加入黑名单，确认删除此用户信息吗？") });
        QCOMPARE(model()->rowCount(), 1);
        QVERIFY(control<QPushButton>("spSkinButtonMakeyz")->isEnabled());
    }

    // An owner deleted by another workstation after the list was filled: choosing its row
    // leaves nothing of the owner chosen before in reach of 修改 and 制卡.
    // Every number a card carries taken: 添加 says so and opens no dialog; the list is told of
    // the rows a few hundred at a time.
    void fullRegisterRefusesANewOwner()
    {
        // A recursive query inserts card numbers 1 to 65535, leaving no number free for a new
        // owner.
        QVERIFY(QSqlQuery(Db::connection())
                    .exec(QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 65535) INSERT INTO \"UserIcinfo\" (\"卡号\") SELECT i FROM n")));
        openForm();
        // The model holds fewer rows than the table, as the rows reach the list a few hundred at a
        // time.
        QVERIFY(model()->rowCount() < 65535);
        click("spSkinButtonAddyz");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, OwnerRegister::noFreeNumberText()) });
    }

    void ownerGoneMeanwhileIsNotTakenForThePreviousOne()
    {
        for (const char* n : { "1", "2" })
            QCOMPARE(
                OwnerRegister::SaveOwner(fixtureOwner(QString::fromLatin1(n)), OwnerRegister::SaveMode::Add),
                OwnerRegister::SaveResult::Saved);
        openForm();
        selectRow(0);
        // Selecting row 0 makes owner 1 the session's current owner.
        QCOMPARE(m_session.currentOwner.number, 1);
        QVERIFY(QSqlQuery(Db::connection())
                    .exec(QStringLiteral("DELETE FROM \"UserIcinfo\" WHERE \"卡号\" = '2'")));
        selectRow(1);
        // Owner 2 was deleted after the list was filled, so choosing its row sets the current
        // owner's number to 0 and empties the elevator tree instead of keeping owner 1.
        QCOMPARE(m_session.currentOwner.number, 0);
        QCOMPARE(control<QTreeWidget>(QStringLiteral("yzkzqinfo"))->topLevelItemCount(), 0);
        click("spSkinButtonReEdityz");
        QCOMPARE(
            MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "请选中一条用户信息!") });
    }

    void dialogRefusals()
    {
        Owner full = fixtureOwner(QStringLiteral("4"));
        // Slots 1 to 7 are copies of slot 0 with numbers 11 to 17, filling all eight elevator
        // slots of owner 4.
        for (int s = 1; s < 8; ++s) {
            full.elevators[size_t(s)] = full.elevators[0];
            full.elevators[size_t(s)].number = 10 + s;
        }
        QCOMPARE(
            OwnerRegister::SaveOwner(full, OwnerRegister::SaveMode::Add), OwnerRegister::SaveResult::Saved);
        openForm();
        auto* dialog = m_form->findChild<OwnerTab*>()->ownerDialog();
        onNextModal([this](QDialog* d) {
            // With all slots filled, adding an elevator is refused; clearing floors with no
            // elevator chosen shows nothing, and editing floors asks for an elevator.
            click("spSkinButton7", d);
            click("ClearFloor", d); // nothing chosen: nothing asked
            click("spSkinButton8", d);
            d->reject();
        });
        // Rejecting the dialog makes editOwner() return false and marks it cancelled.
        QVERIFY(!dialog->editOwner(4));
        QVERIFY(dialog->isCancelled());
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> {
                box(kWarning, "不能再添加电梯,数量已达到上限值!"), box(kNotice, "请选中一部电梯!") }));

        // A new owner without elevators is not saved; the chooser wants an elevator and floors.
        onNextModal([this](QDialog* d) {
            // The proposed number is 5, one past the only owner, 4.
            QCOMPARE(control<QLineEdit>("Yzicno", d)->text(), QStringLiteral("5"));
            // Saving an owner without elevators is refused and the dialog stays open for the
            // chooser that follows.
            click("spSkinButton1", d);
            onNextModal([this](QDialog* chooser) {
                control<QTreeWidget>("devinfolist", chooser)->clearSelection();
                // With no elevator selected the chooser warns; with one selected but no floors it
                // warns again.
                click("spSkinButton1", chooser);
                control<QTreeWidget>("devinfolist", chooser)
                    ->setCurrentItem(control<QTreeWidget>("devinfolist", chooser)->topLevelItem(0));
                click("spSkinButton1", chooser);
                control<QCheckBox>("spSkinCheckBox1", chooser)->click(); // 全选
                // "全选" checks all eighteen floors of the first elevator.
                QCOMPARE(checkedOf(control<QListWidget>("lc", chooser)).size(), 18);
                chooser->reject();
            });
            click("spSkinButton7", d);
            d->reject();
        });
        click("spSkinButtonAddyz");
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { box(kNotice, "请为此用户添加可用电梯!"),
                box(kWarning, "请选中对应电梯!"), box(kWarning, "楼层不能为空,请添加!") }));
        // Nothing from the rejected dialog reached the table; owner 4 is still the only one.
        QCOMPARE(ownerRowCount(), 1);

        // A number taken behind the dialog's back: refused, and the next one proposed.
        onNextModal([this](QDialog* d) {
            QCOMPARE(control<QLineEdit>("Yzicno", d)->text(), QStringLiteral("5"));
            // Owner 5 is saved directly while the dialog is open, as another workstation would.
            QCOMPARE(OwnerRegister::SaveOwner(fixtureOwner("5"), OwnerRegister::SaveMode::Add),
                OwnerRegister::SaveResult::Saved);
            onNextModal([this](QDialog* chooser) { chooseElevator(chooser, "A梯", { "2层" }, QString()); });
            click("spSkinButton7", d);
            click("spSkinButton1", d);
            // The refused save replaces the number with the next one, 6, and the second save goes
            // through.
            QCOMPARE(control<QLineEdit>("Yzicno", d)->text(), QStringLiteral("6"));
            click("spSkinButton1", d);
        });
        click("spSkinButtonAddyz");
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> {
                box(kWarning, "输入的业主卡号已存在，请重新填写!"), box(kNotice, "用户信息保存成功!") }));
        QCOMPARE(numbers(), (QStringList { "4", "6" }));
    }

    // "制卡" of the dialog opened by "修改": the card written is listed under "已发卡" once the
    // dialog has closed.
    void cardMadeInTheDialogIsListed()
    {
        QCOMPARE(OwnerRegister::SaveOwner(fixtureOwner("3"), OwnerRegister::SaveMode::Add),
            OwnerRegister::SaveResult::Saved);
        // The issuer holds a blank card whose identifier is A1B2C3D4, and the "ComPort" setting
        // points the application at the issuer's port.
        InProcessIssuer issuer;
        issuer.model().placeCard(SimCard::blank({ 0xA1, 0xB2, 0xC3, 0xD4 }, 1));
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), issuer.portName() } }));
        openForm();
        selectRow(0);
        auto* cards = control<QTreeWidget>("spSkinListView2");
        QCOMPARE(cards->topLevelItemCount(), 0);
        // spSkinButton3 in the edit dialog saves the owner and then writes the card, giving the
        // two boxes in that order.
        onNextModal([this](QDialog* d) { click("spSkinButton3", d); });
        click("spSkinButtonReEdityz");
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> {
                box(kNotice, "用户信息保存成功!"), box(QStringLiteral("制卡提示"), "制作成功！") }));
        // The card made inside the dialog appears in the card list of the selected owner once the
        // dialog has closed.
        QCOMPARE(rowsOf(cards), QStringList { "卡|A1B2C3D4" });
    }

    void sortingFollowsTheSharedDirection()
    {
        // Owners are saved in the order 2, 10, 1 with names x2, x10, x1, which is the table order
        // that "显示全部" restores.
        for (const char* n : { "2", "10", "1" })
            QCOMPARE(
                OwnerRegister::SaveOwner(fixtureOwner(QString::fromLatin1(n), QStringLiteral("x%1").arg(n)),
                    OwnerRegister::SaveMode::Add),
                OwnerRegister::SaveResult::Saved);
        openForm(); // entering the tab: ascending
        QVERIFY(m_session.sortAscending);
        selectRow(1); // owner 10
        auto* tab = m_form->findChild<OwnerTab*>();
        QHeaderView* header = list()->header();
        tab->sortByColumn(OwnerRegister::NumberColumn);
        QCOMPARE(numbers(), (QStringList { "1", "2", "10" }));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // The selection follows owner 10 to its new row after sorting.
        QCOMPARE(list()->selectionModel()->selectedRows().value(0).row(), 2);
        tab->sortByColumn(OwnerRegister::NumberColumn);
        QCOMPARE(numbers(), (QStringList { "10", "2", "1" }));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        tab->sortByColumn(OwnerRegister::NameColumn); // as text: x1, x10, x2
        QCOMPARE(numbers(), (QStringList { "1", "10", "2" }));
        QCOMPARE(header->sortIndicatorSection(), int(OwnerRegister::NameColumn));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // The three sorts trace the shared flag: true gives ascending and leaves false, false
        // gives descending and leaves true, and true again gives ascending on the name column and
        // leaves false, whatever the column.
        QVERIFY(!m_session.sortAscending);
        click("spSkinButton2"); // "显示全部": table order, no arrow
        QCOMPARE(numbers(), (QStringList { "2", "10", "1" }));
        // "显示全部" returns to table order and hides the sort indicator.
        QVERIFY(!header->isSortIndicatorShown());
    }

    // A column not recognised is mapped by hand, a column left out makes rows fail and turns
    // "导入" off until it is mapped again; the import fills the list. Operators may not import.
    void importMappedInTheDialog()
    {
        const QString path = m_dir.filePath(QStringLiteral("业主.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two owners without card numbers; only the "电梯" column is recognised by its header, and
        // the "楼层" column holds its floors.
        file.write("住户,籍贯,电梯,楼层\n张三,湖南,A梯,1 2\n李四,湖北,2,6\n");
        file.close();
        // Import is refused with rights "0" before any file is asked for.
        openForm(QStringLiteral("0"));
        click("ownerImportButton");
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, "您没有权限操作，请使用管理员账户登录!") });

        openForm();
        // The file dialog returns this path instead of asking.
        FileDialog::setNextFileName(path);
        onNextModal([this](QDialog* dialog) {
            auto* columns = control<QTableWidget>("ownerImportColumns", dialog);
            auto* report = control<QPlainTextEdit>("ownerImportReport", dialog);
            auto* run = control<QPushButton>("ownerImportRun", dialog);
            const auto choose = [&](int row, const QString& head) {
                auto* combo = qobject_cast<QComboBox*>(columns->cellWidget(row, 2));
                combo->setCurrentText(head);
                // QComboBox emits activated only on a user choice, not on setCurrentText, so it is
                // emitted here to make the dialog remap the column.
                emit combo->activated(combo->currentIndex());
            };
            QCOMPARE(
                qobject_cast<QComboBox*>(columns->cellWidget(2, 2))->currentText(), QStringLiteral("电梯1"));
            QCOMPARE(report->toPlainText(),
                QStringLiteral("不导入的列：A列“住户”、B列“籍贯”\n可以导入2个业主，其中2个未填卡号，将使用建"
                               "议的卡号。"));
            // Unmapping the elevator column leaves floors without an elevator, which the report
            // lists per row and which turns "导入" off.
            choose(2, QStringLiteral("不导入"));
            QVERIFY(report->toPlainText().contains(
                QStringLiteral("第3行 电梯1: 填写了楼层或门牌号，却没有填写电梯!")));
            QVERIFY(!run->isEnabled());
            choose(2, QStringLiteral("电梯1"));
            choose(0, QStringLiteral("姓名"));
            choose(1, QStringLiteral("备注"));
            // With the elevator column mapped again and 住户 and 籍贯 mapped to name and remark, the
            // rows are valid and "导入" is enabled again.
            QVERIFY(run->isEnabled());
            run->click();
        });
        click("ownerImportButton");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "已导入2个业主。") });
        // The owners received the suggested numbers 1 and 2, in file order.
        QCOMPARE(numbers(), QStringList({ "1", "2" }));
        QCOMPARE(model()->row(1)[OwnerRegister::NameColumn], QStringLiteral("李四"));
        // The 籍贯 column ended up in the remark column of the table.
        QCOMPARE(stored("1", QStringLiteral("备注信息")), QStringLiteral("湖南"));

        click("ownerExportButton");
        const QList<MessageBox::Record> exported = MessageBox::takeRecords();
        QCOMPARE(exported.size(), 1);
        // The export message carries the workbook path on its second line, which is checked to
        // exist.
        const QString workbook = exported.first().text.section(QLatin1Char('\n'), 1);
        QVERIFY2(exported.first().text.startsWith(QStringLiteral("业主信息导出成功!\n"))
                && QFile::exists(workbook),
            qPrintable(exported.first().text));
    }
};

// Runs the test object's slots in order, each between init() and cleanup().
QTEST_MAIN(TestOwnerTab)
#include "tst_owner_tab.moc"
