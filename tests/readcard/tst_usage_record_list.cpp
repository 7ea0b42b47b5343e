// The usage record list of the tab "读卡信息": a record card read from the in-process card
// issuer, its rows, a card that cannot be read whole, sorting, clearing and saving.

#include "ReadCardFixture.h"

#include "SimRecordCard.h"
#include "XlsxRead.h"
#include "cards/Clock.h"

#include "registers/ElevatorRegister.h"
#include "registers/RideHistory.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QTreeView>

namespace {

const std::array<quint8, 4> kUid { 0x12, 0x34, 0x56, 0x78 };

QStringList row(const QString& number, const QString& time, const QString& kind, const QString& card)
{
    return { number, time, QString(), kind, card, QString(), QString() };
}

// A ride of 2017 by a property card, one of 2026 by an owner card, and between them an empty
// slot and a record whose minute lies past the end of its month.
QByteArray twoRides()
{
    QByteArray area = QByteArray::fromHex("03A402FDE8") + QByteArray(5, '\0');
    area += simRideRecord(2021, 2, 29, 0, 0, 9); // day 29 of a 28-day February
    area += simRideRecord(2026, 12, 12, 9, 30, 7);
    return area;
}

} // namespace

class TestUsageRecordList : public QObject {
    Q_OBJECT
    ReadCardFixture m_f;

    QTreeView* view() { return m_f.tab->findChild<QTreeView*>(QStringLiteral("RecordListView")); }

    QVector<QStringList> rows()
    {
        const QAbstractItemModel* model = view()->model();
        QVector<QStringList> out;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            out << cells;
        }
        return out;
    }

    QStringList column(int c)
    {
        QStringList cells;
        for (const QStringList& r : rows())
            cells << r.at(c);
        return cells;
    }

    void placeRecordCard(const QByteArray& area) { m_f.issuer->model().placeCard(simRecordCard(kUid, area)); }

    void clickHeader(int section)
    {
        QHeaderView* header = view()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }

private slots:
    void init() { QVERIFY(m_f.start()); }
    void cleanup() { Clock::setNowForTesting(QDateTime()); }

    void ridesOfARecordCard()
    {
        placeRecordCard(twoRides());
        m_f.click("spSkinButton65");
        const QString property = QStringLiteral("物业卡乘梯");
        const QString owner = QStringLiteral("用户卡乘梯");
        QCOMPARE(rows(),
            (QVector<QStringList> {
                row("1", "2017-03-01 11:16", property, "65000"), row("2", "2026-12-12 09:30", owner, "7") }));
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box("提示", "完成") });
        QCOMPARE(m_f.contentLines(),
            (QStringList { QStringLiteral("串口sim0:打开成功"),
                QStringLiteral("记录卡12345678未选择采集电梯，乘梯记录未保存") }));
        QVERIFY(!m_f.issuer->portOpen());
        QCOMPARE(m_f.progress->value(), 0);

        // A second reading adds its rows after the first, numbered on.
        m_f.click("spSkinButton65");
        QCOMPARE(column(0), (QStringList { "1", "2", "3", "4" }));
        QCOMPARE(rows().at(3), row("4", "2026-12-12 09:30", owner, "7"));
    }

    // The rides join the ride history under the elevator chosen; the card remembers it, and
    // a ride read again is kept once.
    void ridesKeptUnderTheChosenElevator()
    {
        Elevator elevator = ElevatorRegister::newElevator();
        elevator.number = 3;
        elevator.name = QStringLiteral("3号梯");
        QVERIFY(ElevatorRegister::addElevator(elevator));
        m_f.tab->setElevatorNames(ElevatorRegister::names());
        auto* chooser = m_f.tab->findChild<QComboBox*>(QStringLiteral("recordElevator"));
        QCOMPARE(chooser->itemText(0), QStringLiteral("记录卡上次的电梯"));
        chooser->setCurrentIndex(1);
        placeRecordCard(twoRides());
        m_f.click("spSkinButton65");
        QCOMPARE(m_f.contentLines().last(), QStringLiteral("记录卡12345678（电梯3）：新增乘梯记录2条"));

        chooser->setCurrentIndex(0);
        m_f.click("spSkinButton65");
        QCOMPARE(m_f.contentLines().last(), QStringLiteral("记录卡12345678（电梯3）：新增乘梯记录0条"));
        int kept = 0;
        QVERIFY(RideHistory::count({}, &kept));
        QCOMPARE(kept, 2);
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> { box("提示", "完成"), box("提示", "完成") }));
    }

    void cardThatCannotBeReadWhole()
    {
        SimCard card = simRecordCard(kUid, twoRides());
        card.sectors[40].key = SimCard::kBlankKey;
        m_f.issuer->model().placeCard(card);
        m_f.click("spSkinButton65");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box("提示", "读卡失败") });
        QVERIFY(rows().isEmpty());
        QVERIFY(!m_f.issuer->portOpen());
        QCOMPARE(m_f.progress->value(), 0);

        // No card, no port (with the system's reason): lines only, no rows.
        m_f.issuer->model().removeCard();
        m_f.click("spSkinButton65");
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), QStringLiteral("nosuch") } }));
        m_f.click("spSkinButton65");
        QCOMPARE(m_f.contentLines(),
            (QStringList { QStringLiteral("串口sim0:打开成功"), QStringLiteral("串口sim0:打开成功"),
                QStringLiteral("未找到卡"), QStringLiteral("串口nosuch:打开失败"),
                QStringLiteral("串口nosuch不存在") }));
        QVERIFY(MessageBox::takeRecords().isEmpty());
        QVERIFY(rows().isEmpty());
    }

    // The row numbers sort as numbers, the other columns as text; the shared direction starts
    // descending and flips after every sort, and the header shows the direction applied. The
    // time column shows its dates and times whole.
    void sorting()
    {
        QByteArray area;
        for (int day = 1; day <= 10; ++day)
            area += simRideRecord(2026, 12, day, 8, 0, day % 2 ? 65000 + day : day);
        placeRecordCard(area);
        m_f.click("spSkinButton65");
        MessageBox::takeRecords();
        m_f.tab->resize(1000, 700);
        m_f.tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_f.tab.get()));

        const QAbstractItemView* cells = view(); // the width its cells ask for is public here
        QVERIFY(view()->columnWidth(1) >= cells->sizeHintForColumn(1));
        QHeaderView* header = view()->header();
        clickHeader(0);
        QCOMPARE(column(0), (QStringList { "10", "9", "8", "7", "6", "5", "4", "3", "2", "1" }));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(m_f.session.sortAscending);
        clickHeader(0);
        QCOMPARE(column(0), (QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(3); // descending: 用户卡乘梯 before 物业卡乘梯, equal rows in their order
        QCOMPARE(column(0), (QStringList { "2", "4", "6", "8", "10", "1", "3", "5", "7", "9" }));
        QCOMPARE(header->sortIndicatorSection(), 3);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(m_f.session.sortAscending);
        // Rows of another reading follow in card order: no arrow claims an order any more.
        m_f.click("spSkinButton65");
        QVERIFY(!header->isSortIndicatorShown());
    }

    void clearingAsksFirst()
    {
        placeRecordCard(twoRides());
        m_f.click("spSkinButton65");
        MessageBox::takeRecords();
        const auto question = box("提示", "请确定使用记录已经保存,点击确认清空?");

        MessageBox::setNextAnswer(MessageBox::No);
        m_f.click("spSkinButton18");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { question });
        QCOMPARE(rows().size(), 2);

        MessageBox::setNextAnswer(MessageBox::Yes);
        m_f.click("spSkinButton18");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { question });
        QVERIFY(rows().isEmpty());

        // Numbering starts again after clearing.
        m_f.click("spSkinButton65");
        QCOMPARE(column(0), (QStringList { "1", "2" }));
    }

    // The workbook next to the database holds the seven heads and every cell of every row.
    void savingToAWorkbook()
    {
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5)));
        const QString path = m_f.dir.filePath(QStringLiteral("使用记录2026-12-12 093005.xlsx"));
        const QStringList heads { QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("电梯"),
            QStringLiteral("操作"), QStringLiteral("用户编号/扇区/状态"), QStringLiteral("UID/密码"),
            QStringLiteral("楼层") };
        const auto saved = box("提示", QStringLiteral("使用记录保存完成!\n") + path);

        m_f.click("spSkinButton16");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { saved });
        QCOMPARE(XlsxRead::rows(path), QVector<QStringList> { heads });

        placeRecordCard(twoRides());
        m_f.click("spSkinButton65");
        MessageBox::takeRecords();
        m_f.click("spSkinButton16");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { saved });
        QVector<QStringList> expected { heads };
        for (QStringList cells : rows()) {
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast(); // empty cells at the end of a row are not stored
            expected << cells;
        }
        QCOMPARE(XlsxRead::rows(path), expected);
    }
};

QTEST_MAIN(TestUsageRecordList)
#include "tst_usage_record_list.moc"
