// The tab "物业卡" and its dialogs driven through their controls: rights, adding and editing
// through "物业卡信息", search, delete, sorting, the passwords and the cancel dialog.

#include "AppTestSupport.h"

#include "InProcessIssuer.h"
#include "app/PropertyCardDialog.h"
#include "app/PropertyTab.h"
#include "db/Settings.h"
#include "registers/PropertyRegister.h"
#include "registers/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTreeView>
#include <QTreeWidget>

namespace {

const QString kNotice = QStringLiteral("提示");

// Saves through the register and then sets the cancel flag with plain SQL, because a save always
// writes the card as active.
void addCard(int number, const QString& name, const QString& cancelled = QStringLiteral("0"))
{
    PropertyCard c;
    c.number = number;
    c.name = name;
    QVERIFY(PropertyRegister::SavePropertyCard(c, PropertyRegister::SaveMode::Add));
    QSqlQuery q(Db::connection());
    q.prepare(QStringLiteral("UPDATE wuyecard SET \"注销状态\" = ? WHERE \"卡号\" = ?"));
    q.addBindValue(cancelled);
    // The row is matched by plain decimal text, which is the form a save writes the number in.
    q.addBindValue(QString::number(number));
    QVERIFY(q.exec());
}

} // namespace

// Each test builds a new tab on a fresh database, with message boxes recorded and an admin
// session. Tests that need an operator lower the rights inside the test.
class TestPropertyTab : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    // Handed to the tab as its progress bar.
    QProgressBar m_progress;
    std::unique_ptr<InProcessIssuer> m_issuer;
    std::unique_ptr<PropertyTab> m_tab;

    // Looks a widget up by object name, by default under the tab, or under a dialog when one is
    // given.
    template <typename T> T* control(const QString& name, QWidget* in = nullptr)
    {
        return controlOf<T>(in ? in : m_tab.get(), name);
    }
    void click(const QString& name, QWidget* in = nullptr) { control<QPushButton>(name, in)->click(); }
    QTreeView* list() { return control<QTreeView>(QStringLiteral("wuyelv")); }
    QStringList row(int r)
    {
        QStringList cells;
        for (int c = 0; c < list()->model()->columnCount(); ++c)
            cells << list()->model()->index(r, c).data().toString();
        return cells;
    }
    // Column 0 of every row in display order, which the sorting and search checks compare.
    QStringList numbers()
    {
        QStringList out;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            out << list()->model()->index(r, 0).data().toString();
        return out;
    }
    // Selecting through the selection model is what the tab reacts to by updating the session's
    // current card.
    void select(int r)
    {
        list()->selectionModel()->select(
            list()->model()->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        m_issuer = std::make_unique<InProcessIssuer>();
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), m_issuer->portName() } }));
        MessageBox::setRecording(true);
        m_session.loginUser = QStringLiteral("admin");
        m_session.loginRights = QStringLiteral("1");
        // The third member of TabContext is left empty.
        m_tab = std::make_unique<PropertyTab>(TabContext { m_session, &m_progress, {} });
    }
    void cleanup()
    {
        // The tab goes before the issuer and the database it uses.
        m_tab.reset();
        m_issuer.reset();
        MessageBox::setRecording(false);
        Db::close();
    }

    void operatorsMayOnlyAddAndEdit_data()
    {
        QTest::addColumn<QString>("button");
        // Each row names a button an operator may not use: delete, issue, cancel and restore, and
        // password management.
        QTest::addRow("删除") << "spSkinButtonDELwy";
        QTest::addRow("制卡") << "spSkinButton44";
        QTest::addRow("注销和恢复") << "spSkinButtonMakeWY";
        QTest::addRow("密码管理") << "spSkinButton28";
    }
    void operatorsMayOnlyAddAndEdit()
    {
        QFETCH(QString, button);
        addCard(65001, QStringLiteral("A"));
        m_tab->FillPropertyList();
        select(0);
        // The rights are lowered after the list is filled and the row selected. The next click
        // reads them from the session.
        m_session.loginRights = QStringLiteral("0");
        // A Yes is queued for any confirmation, yet the only box recorded is the refusal, so the
        // rights check comes before any question.
        MessageBox::setNextAnswer(MessageBox::Yes);
        click(button);
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> {
                box(kNotice, QStringLiteral("您没有权限操作，请使用管理员账户登录!")) });
        QCOMPARE(numbers(), QStringList { "65001" });

        // The edit dialog still opens for an operator, and a save from it goes through.
        onNextModal([this](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("物业卡信息"));
            control<QLineEdit>(QStringLiteral("wyTel"), dialog)->setText(QStringLiteral("555"));
            click(QStringLiteral("spSkinButton2"), dialog); // "制卡" is refused, nothing saved
            // The refused issue leaves the dialog open, so the phone typed in it can still be
            // saved.
            QVERIFY(dialog->isVisible());
            click(QStringLiteral("spSkinButton3"), dialog);
        });
        click(QStringLiteral("spSkinButtonReEditwy"));
        QCOMPARE(row(0).at(2), QStringLiteral("555"));
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> {
                box(kNotice, QStringLiteral("您没有权限操作，请使用管理员账户登录!")),
                box(kNotice, QStringLiteral("物业卡信息保存成功!")) }));
        // Neither the refusals nor the save opened the issuer.
        QCOMPARE(m_issuer->opens(), 0);
    }

    void addEditAndDelete()
    {
        // 65002 starts out cancelled, so the add below shows that 65001, below it, is still
        // offered as the next free number.
        addCard(65002, QStringLiteral("B"), QStringLiteral("1"));
        m_tab->FillPropertyList();
        QCOMPARE(row(0), (QStringList { "65002", "B", "", "", "是", "", "" }));

        onNextModal([this](QDialog* dialog) {
            QCOMPARE(control<QLineEdit>(QStringLiteral("wyicno"), dialog)->text(), QStringLiteral("65001"));
            // The date group starts unticked for a new card; ticking it and setting a date is what
            // stores an end date.
            QVERIFY(!control<QGroupBox>(QStringLiteral("spSkinGroupBox2"), dialog)->isChecked());
            control<QLineEdit>(QStringLiteral("wyName"), dialog)->setText(QStringLiteral("张三"));
            control<QGroupBox>(QStringLiteral("spSkinGroupBox2"), dialog)->setChecked(true);
            control<QDateEdit>(QStringLiteral("spSkinDateEdit1"), dialog)->setDate(QDate(2027, 1, 31));
            click(QStringLiteral("spSkinButton3"), dialog);
        });
        click(QStringLiteral("spSkinButtonAddwy"));
        // The new card is added below the existing row rather than sorted into place, and it
        // becomes the session's current card.
        QCOMPARE(row(1), (QStringList { "65001", "张三", "", "", "否", "2027-01-31", "" }));
        QCOMPARE(m_session.currentPropertyCard.number, 65001);

        // Saving the cancelled card makes it active again.
        select(0);
        // Saving the selected cancelled card without changing anything clears its flag.
        onNextModal([this](QDialog* dialog) { click(QStringLiteral("spSkinButton3"), dialog); });
        click(QStringLiteral("spSkinButtonReEditwy"));
        QCOMPARE(row(0).at(4), QStringLiteral("否"));
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { box(kNotice, QStringLiteral("物业卡信息保存成功!")),
                box(kNotice, QStringLiteral("物业卡信息保存成功!")) }));

        // The first delete is answered No and keeps the card; the second, answered Yes, removes
        // 65002. Both clicks ask the same question.
        MessageBox::setNextAnswer(MessageBox::No);
        click(QStringLiteral("spSkinButtonDELwy"));
        MessageBox::setNextAnswer(MessageBox::Yes);
        click(QStringLiteral("spSkinButtonDELwy"));
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { box(kNotice, QStringLiteral("确认要删除选中的物业卡信息吗?")),
                box(kNotice, QStringLiteral("确认要删除选中的物业卡信息吗?")) }));
        QCOMPARE(numbers(), QStringList { "65001" });
        QVector<PropertyCard> left;
        QVERIFY(PropertyRegister::all(left));
        QCOMPARE(left.size(), 1);
    }

    void aNumberTakenMeanwhileGivesTheNextOne()
    {
        onNextModal([this](QDialog* dialog) {
            auto* number = control<QLineEdit>(QStringLiteral("wyicno"), dialog);
            QCOMPARE(number->text(), QStringLiteral("65001"));
            // Another workstation takes the offered number while the dialog is open.
            addCard(65001, QStringLiteral("another workstation"));
            click(QStringLiteral("spSkinButton3"), dialog);
            // The save fails with the warning, and the dialog stays open offering the next free
            // number, 65002.
            QVERIFY(dialog->isVisible());
            QCOMPARE(number->text(), QStringLiteral("65002"));
            click(QStringLiteral("spSkinButton3"), dialog);
        });
        click(QStringLiteral("spSkinButtonAddwy"));
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> {
                box(QStringLiteral("警告"), QStringLiteral("输入的物业卡号已存在，请重新填写!")),
                box(kNotice, QStringLiteral("物业卡信息保存成功!")) }));
        // The list gains only the card saved here; 65001, added behind the tab's back, is not
        // shown because the list is not refilled.
        QCOMPARE(numbers(), QStringList { "65002" });
    }

    void aCardReadBackOpensWithTheRegistersFields()
    {
        addCard(65002, QStringLiteral("B"));
        // This stale session name must not reach the dialog, which is expected to show the
        // register's name instead.
        m_session.currentPropertyCard.name = QStringLiteral("shown before");
        onNextModal([this](QDialog* dialog) {
            QCOMPARE(control<QLineEdit>(QStringLiteral("wyName"), dialog)->text(), QStringLiteral("B"));
            QVERIFY(control<QGroupBox>(QStringLiteral("spSkinGroupBox2"), dialog)->isChecked());
            QCOMPARE(
                control<QDateEdit>(QStringLiteral("spSkinDateEdit1"), dialog)->date(), QDate(2030, 1, 2));
            click(QStringLiteral("spSkinButton3"), dialog);
        });
        // The date passed in ticks the date group and fills the date field, and the save stores
        // it.
        QVERIFY(m_tab->cardDialog()->editCard(65002, QDate(2030, 1, 2)));
        PropertyCard stored;
        QVERIFY(PropertyRegister::LoadPropertyCard(65002, stored));
        QCOMPARE(stored.validUntil, QDate(2030, 1, 2));

        // The read-card tab leaves the record in the session; the list follows the save.
        m_session.currentPropertyCard.validUntil = QDate(2031, 1, 1);
        onNextModal([this](QDialog* dialog) { click(QStringLiteral("spSkinButton3"), dialog); });
        // The date changed in the session is what gets saved and shown, so editCurrentCard takes
        // its fields from the session's record.
        m_tab->editCurrentCard();
        QCOMPARE(row(0), (QStringList { "65002", "B", "", "", "否", "2031-01-01", "" }));
    }

    void refusalsWithoutASelectionOrAFreeNumber()
    {
        // With no selection and no search text, search, edit, delete and issue are each refused,
        // in this order.
        click(QStringLiteral("spSkinButton8"));
        click(QStringLiteral("spSkinButtonReEditwy"));
        click(QStringLiteral("spSkinButtonDELwy"));
        click(QStringLiteral("spSkinButton44"));
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { box(kNotice, QStringLiteral("请选输入卡号!")),
                box(kNotice, QStringLiteral("请选中一条用户信息!")),
                box(kNotice, QStringLiteral("请选中一条记录!")),
                box(kNotice, QStringLiteral("请选中一条记录!")) }));

        QSqlDatabase db = Db::connection();
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO wuyecard (\"卡号\") VALUES (?)"));
        // Takes every number of the range in one transaction, so no free number is left.
        for (int n = PropertyRegister::kFirstNumber; n <= PropertyRegister::kLastNumber; ++n) {
            q.addBindValue(QString::number(n));
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
        click(QStringLiteral("spSkinButtonAddwy")); // no dialog opens
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, PropertyRegister::noFreeNumberText()) });
    }

    // A card deleted by another workstation after the list was filled: choosing its row leaves
    // nothing of the card chosen before in reach of the card buttons.
    void cardGoneMeanwhileIsNotTakenForThePreviousOne()
    {
        // Both cards are shown before one of them disappears.
        addCard(65001, QStringLiteral("A"));
        addCard(65002, QStringLiteral("B"));
        m_tab->FillPropertyList();
        select(0);
        QCOMPARE(m_session.currentPropertyCard.name, QStringLiteral("A"));
        // The row is deleted behind the tab's back, while row 1 stays in the list.
        QVERIFY(QSqlQuery(Db::connection())
                    .exec(QStringLiteral("DELETE FROM wuyecard WHERE \"卡号\" = '65002'")));
        select(1);
        // Choosing the vanished card's row leaves the session with no number and an empty name,
        // not with the card chosen before.
        QVERIFY(!m_session.currentPropertyCard.number);
        QCOMPARE(m_session.currentPropertyCard.name, QString());
    }

    void searchAndSort()
    {
        addCard(65010, QStringLiteral("b"));
        addCard(9, QStringLiteral("A"));
        addCard(65002, QStringLiteral("c"));
        m_tab->FillPropertyList();
        // Entering the tab sorts by number as a number, not as text, which is why 9 comes before
        // 65002.
        m_tab->tabEntered();
        QCOMPARE(numbers(), (QStringList { "9", "65002", "65010" }));
        QVERIFY(m_session.sortAscending);
        list()->header()->sectionClicked(1); // names, case-blind, ascending, then the flag flips
        QCOMPARE(numbers(), (QStringList { "9", "65010", "65002" }));
        // The name click flipped the direction flag, so this number click sorts in descending
        // order.
        list()->header()->sectionClicked(0);
        QCOMPARE(numbers(), (QStringList { "65010", "65002", "9" }));
        m_tab->tabEntered(); // entering the tab again shows number order again
        QCOMPARE(numbers(), (QStringList { "9", "65002", "65010" }));

        // Index 1 searches by name, and only the card named exactly "c" is left.
        control<QComboBox>(QStringLiteral("wysearchtj"))->setCurrentIndex(1);
        control<QLineEdit>(QStringLiteral("wysearchcon"))->setText(QStringLiteral("c"));
        click(QStringLiteral("spSkinButton8"));
        QCOMPARE(numbers(), QStringList { "65002" });
        // spSkinButton36 brings back the full list.
        click(QStringLiteral("spSkinButton36"));
        QCOMPARE(numbers().size(), 3);
    }

    void passwordsAreStoredEvenWithoutACard()
    {
        // Stored entries use keys numbered from 1, so 物业密码9 and 物业密码10 load into indexes 8 and 9.
        QVERIFY(saveSettings({ { QStringLiteral("物业密码9"), QStringLiteral("99") },
            { QStringLiteral("物业密码10"), QStringLiteral("1010") } }));
        onNextModal([this](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("物业密码设置"));
            // The ninth field is hidden, yet the two stored entries behind it keep their values
            // through the save.
            QVERIFY(!control<QLineEdit>(QStringLiteral("spSkinPasswordEdit9"), dialog)->isVisible());
            QLineEdit* first = control<QLineEdit>(QStringLiteral("spSkinPasswordEdit1"), dialog);
            // Only digits are taken, so typing "12a3" leaves "123".
            QTest::keyClicks(first, QStringLiteral("12a3"));
            QCOMPARE(first->text(), QStringLiteral("123"));
            // With no card the write fails and reports so, yet the passwords are stored; reject
            // then closes the dialog.
            click(QStringLiteral("spSkinButton1"), dialog);
            dialog->reject();
        });
        click(QStringLiteral("spSkinButton28"));
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> {
                box(QStringLiteral("制卡提示"), QStringLiteral("未检测到有效IC卡！")) });
        LocalSettings s;
        QVERIFY(LoadSettings(s));
        QCOMPARE(s.callPasswords[0], 123);
        QCOMPARE(s.callPasswords[8], 99);
        QCOMPARE(s.callPasswords[9], 1010);
    }

    void cancelDialogMovesTickedRowsAndKeepsFlagsWithoutACard()
    {
        addCard(65001, QStringLiteral("A"));
        addCard(65002, QStringLiteral("B"), QStringLiteral("1"));
        addCard(65003, QStringLiteral("C"));
        onNextModal([this](QDialog* dialog) {
            auto* left = control<QTreeWidget>(QStringLiteral("videodevinfolist"), dialog);
            auto* right = control<QTreeWidget>(QStringLiteral("yzxwycardlv"), dialog);
            // The left list holds only the active cards, 65001 and 65003; the cancelled 65002
            // starts on the right.
            QCOMPARE(left->topLevelItemCount(), 2);
            QCOMPARE(right->topLevelItem(0)->text(0), QStringLiteral("65002"));
            left->topLevelItem(0)->setCheckState(0, Qt::Checked);
            left->topLevelItem(1)->setCheckState(0, Qt::Checked);
            // Ticked rows are moved from the last one up, so 65003 is appended first, and moved
            // rows arrive unticked.
            click(QStringLiteral("spSkinButton3"), dialog);
            // Walked from the last row: 65003 is appended before 65001.
            QCOMPARE(right->topLevelItem(1)->text(0), QStringLiteral("65003"));
            QCOMPARE(right->topLevelItem(2)->text(0), QStringLiteral("65001"));
            QCOMPARE(right->topLevelItem(2)->checkState(0), Qt::Unchecked);
            right->topLevelItem(0)->setCheckState(0, Qt::Checked);
            // The left list was emptied by the move, so the returned 65002 becomes its only row.
            click(QStringLiteral("spSkinButton4"), dialog);
            QCOMPARE(left->topLevelItem(0)->text(0), QStringLiteral("65002"));
            click(QStringLiteral("spSkinButton1"), dialog); // no card: closes, nothing stored
        });
        click(QStringLiteral("spSkinButtonMakeWY"));
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> {
                box(QStringLiteral("制卡提示"), QStringLiteral("未检测到有效IC卡！")) });
        // With no card written, the stored flags are unchanged: 65002 still reads 是 and 65001 否,
        // whatever the dialog had moved.
        QCOMPARE(row(1).at(4), QStringLiteral("是"));
        QCOMPARE(row(0).at(4), QStringLiteral("否"));
    }
};

QTEST_MAIN(TestPropertyTab)
#include "tst_property_tab.moc"
