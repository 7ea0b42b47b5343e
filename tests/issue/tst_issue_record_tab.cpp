// The tab "发卡记录" in the real main window: the list filled at start and following new
// records, search, tick all, delete of exactly the ticked rows, sorting and the export.

#include "AppTestSupport.h"

#include "XlsxRead.h"
#include "app/AdminCheck.h"
#include "app/MainWindow.h"
#include "cards/Clock.h"
#include "registers/IssueRecords.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTreeView>

namespace {

const QString kNotice = QStringLiteral("提示");

// Every record differs only in number and name; all are active, count 10, unlimited, created at
// the same moment by the same operator.
IssueRecord record(const char* number, const char* name)
{
    IssueRecord r;
    r.number = QString::fromUtf8(number);
    r.name = QString::fromUtf8(name);
    r.active = QStringLiteral("1");
    r.useCount = QStringLiteral("10");
    r.validUntil = QStringLiteral("无限制");
    r.created = QStringLiteral("2026-12-01 08:00:00");
    r.operatorName = QStringLiteral("管理员");
    return r;
}

} // namespace

class TestIssueRecordTab : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Session m_session;
    std::unique_ptr<MainWindow> m_form;

    // The rights text is passed to openMainWindow; "1" is the default, and the delete test uses
    // "0" to open the window without administrator rights.
    void openForm(const QString& rights = QStringLiteral("1"))
    {
        m_form = openMainWindow(m_session, MainWindow::IssueRecordIndex, rights);
    }
    template <typename T> T* control(const QString& name) { return controlOf<T>(m_form.get(), name); }
    QTreeView* list() { return control<QTreeView>(QStringLiteral("spSkinListView1")); }
    void click(const QString& button) { control<QPushButton>(button)->click(); }
    // The cells are read through the view's model in its row order, so the result shows sorting
    // and filtering as the list shows them.
    QStringList column(int c)
    {
        QStringList cells;
        QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, c).data().toString();
        return cells;
    }
    void tick(int row)
    {
        QVERIFY(list()->model()->setData(list()->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    }
    // Each row whose column 0 is Checked adds one, through the bool-to-int conversion.
    int ticked()
    {
        int n = 0;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            n += list()->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return n;
    }
    // The click lands 5 pixels into the section at half the header's height;
    // sectionViewportPosition accounts for scrolling.
    void clickHeader(int section)
    {
        QHeaderView* header = list()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }
    // The numbers are read from storage instead of the view, so a delete is checked where it is
    // kept.
    QStringList storedNumbers()
    {
        QVector<IssueRecord> records;
        IssueRecords::all(records);
        QStringList numbers;
        for (const IssueRecord& r : records)
            numbers << r.number;
        return numbers;
    }

private slots:
    void init()
    {
        QVERIFY(openFreshDatabase(m_dir));
        MessageBox::setRecording(true);
        // A fixed clock makes the export's file name predictable: 2026-12-12 09:30:05 gives
        // "发卡记录2026-12-12 093005.xlsx".
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5)));
        // The numbers 10, 2 and 100 sort differently as text and as integers, which the sort test
        // relies on.
        for (const auto& [number, name] :
            { std::pair { "10", "张三" }, { "2", "李四" }, { "100", "王五" } }) {
            IssueRecord r = record(number, name);
            QVERIFY(IssueRecords::add(r));
        }
    }
    void cleanup() { closeMainWindow(m_form); }

    // At start the rows appear in the order they were added. Stored active "1" shows as 否 in
    // column 5. A later owner issue with inactive limits appears as a fourth row without reopening
    // the window, showing 已注销 and 无限制.
    void listIsFilledAtStartAndFollowsNewRecords()
    {
        openForm();
        QCOMPARE(column(2), (QStringList { "10", "2", "100" }));
        QCOMPARE(list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("发卡时间"));
        QCOMPARE(column(5), (QStringList { "否", "否", "否" }));
        Owner owner;
        owner.number = 7;
        owner.limits.active = false;
        QVERIFY(IssueRecords::RecordOwnerIssue(owner, QStringLiteral("user")));
        QCOMPARE(list()->model()->rowCount(), 4);
        QCOMPARE(list()->model()->index(3, 5).data().toString(), QStringLiteral("已注销"));
        QCOMPARE(list()->model()->index(3, 6).data().toString(), QStringLiteral("无限制"));
    }

    // An empty search gives a notice and leaves the list whole. Combo index 2 with 李四 leaves only
    // number "2", and spSkinButton5 shows all three again without any box.
    void searchShowsExactMatchesAndAsksForText()
    {
        openForm();
        click(QStringLiteral("spSkinButton6"));
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, "请选输入用户卡号!") });
        QCOMPARE(list()->model()->rowCount(), 3);

        control<QComboBox>(QStringLiteral("spSkinComboBox1"))->setCurrentIndex(2);
        control<QLineEdit>(QStringLiteral("spSkinEdit3"))->setText(QStringLiteral("李四"));
        click(QStringLiteral("spSkinButton6"));
        QCOMPARE(column(2), QStringList { "2" });
        click(QStringLiteral("spSkinButton5"));
        QCOMPARE(list()->model()->rowCount(), 3);
        QVERIFY(MessageBox::takeRecords().isEmpty());
    }

    // Without rights, delete only shows the no-rights notice and all 3 records remain. With
    // rights, rows 0 and 2 ("10" and "100") go without a question, and only "2" is left in the
    // view and in storage.
    void deleteTakesExactlyTheTickedRowsForAdministrators()
    {
        openForm(QStringLiteral("0"));
        tick(0);
        tick(2);
        click(QStringLiteral("spSkinButton4"));
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box(kNotice, noRightsText()) });
        QCOMPARE(storedNumbers().size(), 3);

        openForm();
        tick(0);
        tick(2);
        click(QStringLiteral("spSkinButton4"));
        QVERIFY(MessageBox::takeRecords().isEmpty());
        QCOMPARE(column(2), QStringList { "2" });
        QCOMPARE(storedNumbers(), QStringList { "2" });
    }

    void tickAllTicksAndClearsEveryRow()
    {
        openForm();
        auto* all = control<QCheckBox>(QStringLiteral("spSkinCheckRadioBox9"));
        all->click();
        QCOMPARE(ticked(), 3);
        all->click();
        QCOMPARE(ticked(), 0);
    }

    // The header shows the direction each sort applied; a list back in table order shows none.
    void numberColumnSortsAsIntegersInTheSharedDirection()
    {
        openForm();
        QHeaderView* header = list()->header();
        m_session.sortAscending = true;
        clickHeader(2);
        QCOMPARE(column(2), (QStringList { "2", "10", "100" }));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(!m_session.sortAscending);
        clickHeader(2);
        QCOMPARE(column(2), (QStringList { "100", "10", "2" }));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeader(3); // 张三 李四 王五 in the locale's order, ascending again
        QCOMPARE(column(3).size(), 3);
        QCOMPARE(header->sortIndicatorSection(), 3);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(header->isSortIndicatorShown());
        QVERIFY(!m_session.sortAscending);
        click(QStringLiteral("spSkinButton5"));
        QVERIFY(!header->isSortIndicatorShown());
    }

    // Column 8 must be at least as wide as its cells ask for, so the whole time is visible.
    void creationTimeIsShownWhole()
    {
        openForm();
        QCOMPARE(list()->model()->index(0, 8).data().toString(), QStringLiteral("2026-12-01 08:00:00"));
        const QAbstractItemView* view = list(); // the width its cells ask for is public here
        QVERIFY(list()->columnWidth(8) >= view->sizeHintForColumn(8));
    }

    // Only the searched row "100" is exported. The file holds a header row and one data row of 10
    // cells, whose cells 2 and 3 are the number and the name.
    void exportWritesTheListAsShown()
    {
        openForm();
        control<QLineEdit>(QStringLiteral("spSkinEdit3"))->setText(QStringLiteral("100"));
        click(QStringLiteral("spSkinButton6"));
        click(QStringLiteral("spSkinButton34"));
        const QString file = m_dir.filePath(QStringLiteral("发卡记录2026-12-12 093005.xlsx"));
        QCOMPARE(MessageBox::takeRecords(),
            QList<MessageBox::Record> { box(kNotice, QStringLiteral("发卡记录保存成功!\n") + file) });
        const QVector<QStringList> rows = XlsxRead::rows(file);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).size(), 10);
        QCOMPARE(rows.at(1).mid(2, 2), (QStringList { "100", "王五" }));
    }
};

// QTEST_MAIN builds a QApplication for the main window.
QTEST_MAIN(TestIssueRecordTab)
#include "tst_issue_record_tab.moc"
