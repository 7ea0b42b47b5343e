// Reading cards on the tab "读卡信息": every card family written to the in-process card issuer
// and read back into the text box, the owner and property cards handed on to their dialogs,
// the warnings, and the failed reads.

#include "ReadCardFixture.h"

#include "app/MainWindow.h"
#include "issuer/CardTransactions.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Thirty-two F characters: a block of all 0xFF bytes in the hex text form the blocks use.
const QString F32 = QString(32, QLatin1Char('F'));
// Every successful read starts with these two lines, ahead of the decoded ones.
const QString kPortLine = QStringLiteral("串口sim0:打开成功");
const QString kReadOk = QStringLiteral("读卡信息成功！");

// Owner 123 in elevators 3 (floors 1, 16, 17) and 5 (floors 1, 3), at most 10 rides, valid
// until 2007-06-05, Monday and Sunday, 08:05 to 17:30. Block 0 as the builders leave it.
QStringList ownerCard()
{
    QStringList b { QStringLiteral("000B007B020305FFFFFFFFFFFFFFFFFF"),
        QStringLiteral("000A") + QString(28, QLatin1Char('F')),
        QStringLiteral("000A") + QString(28, QLatin1Char('F')),
        QStringLiteral("0506074105081E11FFFFFFFF00FFFFFF"),
        QStringLiteral("0180010000000000000000C9FFFFFFFF"),
        QStringLiteral("0500000000000000000000C9FFFFFFFF") };
    // Blocks 6 to 11 are the same filler, and blocks 12 and 13 follow, giving fourteen blocks in
    // all.
    for (int i = 6; i <= 11; ++i)
        b << QStringLiteral("00000000000000000000FFFFFFFFFFFF");
    b << QStringLiteral("0000") + QString(28, QLatin1Char('F'))
      << QStringLiteral("0100") + QString(28, QLatin1Char('F'));
    return b;
}

QStringList ownerLines()
{
    // Name, phone, address and creation date and time come from the UserIcinfo row added by
    // addOwnerRows, and the elevator names from controlinfo. Elevator 5's order list B1,1,2 turns
    // its floors 1 and 3 into the first and third labels, B1层 and 2层.
    return { QStringLiteral("读取的IC卡为：用户卡"), QStringLiteral("小区编号：11"),
        QStringLiteral("编号：123"), QStringLiteral("姓名：张三"), QStringLiteral("电话：13800000000"),
        QStringLiteral("住址：1栋101"), QStringLiteral("注销：已注销"),
        QStringLiteral("创建日期：2017-01-01"), QStringLiteral("创建时间：08:00:00"),
        QStringLiteral("卡中次数：10"), QStringLiteral("有效日期：2007年6月5日"),
        QStringLiteral("星期控制： 一  日 "), QStringLiteral("起始时间：8:5:00"),
        QStringLiteral("截止时间：17:30:59"), QStringLiteral("电梯名称：一号梯"),
        QStringLiteral("电梯编号：3"), QStringLiteral("可用楼层： 1层 16层 -1层"),
        QStringLiteral("电梯名称：二号梯"), QStringLiteral("电梯编号：5"),
        QStringLiteral("可用楼层： B1层 2层") };
}

// Read back as number 65001, valid until 2007-6-5, as the tests below expect.
const QStringList kPropertyCard = { QStringLiteral("000BFDE903FFFFFFFFFFFFFFFFFFFFFF"), F32, F32,
    QStringLiteral("050607FFFFFFFFFFFFFFFFFFFFFFFFFF") };

} // namespace

class TestReadCardTab : public QObject {
    Q_OBJECT
    ReadCardFixture m_f;

    // Owner 123 (cancelled, with a weekday and time window) and the elevators 3 and 5 in the
    // database.
    void addOwnerRows()
    {
        QVERIFY(insertRow(QStringLiteral("UserIcinfo"),
            { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("电话"), QStringLiteral("住址"),
                QStringLiteral("创建日期"), QStringLiteral("创建时间"), QStringLiteral("注销"),
                QStringLiteral("时段标志") },
            { "123", QStringLiteral("张三"), "13800000000", QStringLiteral("1栋101"), "2017-01-01",
                "08:00:00", "0", "1" }));
        const QStringList columns { QStringLiteral("ControlNo"), QStringLiteral("ControlName"),
            QStringLiteral("地下楼层"), QStringLiteral("顶层楼层"), QStringLiteral("楼层顺序") };
        // Elevator 3 has no 楼层顺序 list. Elevator 5 gives one, which sets the labels of its floors.
        QVERIFY(insertRow(
            QStringLiteral("controlinfo"), columns, { "3", QStringLiteral("一号梯"), "2", "16", "" }));
        QVERIFY(insertRow(
            QStringLiteral("controlinfo"), columns, { "5", QStringLiteral("二号梯"), "1", "2", "B1,1,2" }));
    }

    // Writes the blocks to a blank card on the reader through the write transaction.
    void writeCard(const QStringList& blocks)
    {
        // Every write starts from a new blank card with a fixed UID, so nothing from an earlier
        // write remains.
        m_f.issuer->model().placeCard(SimCard::blank({ 0x11, 0x22, 0x33, 0x44 }, 1));
        LocalSettings settings;
        // The settings saved by the fixture, including the issuer's ComPort, tell WriteCard where
        // the card is.
        QVERIFY(LoadSettings(settings));
        CardImage image;
        for (int i = 0; i < blocks.size(); ++i)
            image.blocks[size_t(i)] = blocks.at(i);
        QCOMPARE(WriteCard(settings, image, true), CardResult::Success);
    }

    // Sets byte 1 of block 14 on the card: a controller's mark for a copied card.
    void markAsCopy()
    {
        LocalSettings settings;
        QVERIFY(LoadSettings(settings));
        SimCard card = m_f.issuer->model().card();
        // Block 14 is taken as the third block of the fifth mapped sector, so its byte 1 sits at 2
        // × 16 + 1 in that sector's data. Sector 0 is used when that mapping is unset.
        card.sectors[settings.sectors[4].value_or(0)].data[32 + 1] = 0x01;
        m_f.issuer->model().placeCard(card);
    }

private slots:
    // Each test function gets a new database, issuer, tab and an empty message record.
    void init() { QVERIFY(m_f.start()); }

    void cardFamilies_data()
    {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QStringList>("decoded");

        QTest::addRow("elevator number")
            << QStringList { QStringLiteral("000BFFFE010305010578FFFFFFFFFFFF") }
            << QStringList { QStringLiteral("读取的IC卡为：电梯编号卡"), QStringLiteral("小区编号：11"),
                   QStringLiteral("电梯编号：3"), QStringLiteral("授权楼层开放时间：5秒"),
                   QStringLiteral("自动选层按下时间：1秒"), QStringLiteral("主继电器导通时间：5秒"),
                   QStringLiteral("访客联动等待时间：120秒") };
        QTest::addRow("owner") << ownerCard() << ownerLines();
        QTest::addRow("property") << kPropertyCard
                                  << QStringList { QStringLiteral("读取的IC卡为：物业卡"),
                                         QStringLiteral("小区编号：11"), QStringLiteral("IC卡编号为：65001"),
                                         QStringLiteral("有效期至：2007-6-5") };
        QTest::addRow("immediate control")
            << QStringList { QStringLiteral("000BFFA6040101008000000000000005") }
            << QStringList { QStringLiteral("读取的IC卡为：立即管控卡"), QStringLiteral("控制楼层：1层 "),
                   QStringLiteral("控制楼层：24层 "), QStringLiteral("控制楼层：73层 75层 ") };
        QTest::addRow("timed control")
            << QStringList { QStringLiteral("000BFFA70501FFFFFFFFFFFFFFFFFFFF"),
                   QStringLiteral("111E082D110000000000000000000000") }
            << QStringList { QStringLiteral("读取的IC卡为：定时管控卡"),
                   QStringLiteral("星期限制:  星期五  星期一 "), QStringLiteral("起始时间: 8时30分"),
                   QStringLiteral("截止时间: 17时45分") };
        QStringList blacklist { QStringLiteral("000BFFA40603FFFFFFFFFFFFFFFFFFFF"),
            QStringLiteral("007B00C8") + QString(24, QLatin1Char('F')) };
        QStringList blacklistLines { QStringLiteral("读取的IC卡为：黑名单卡"),
            QStringLiteral("注销卡号:  123 200") };
        // Blocks 2 to 11 are each all-FF, and each adds one empty 注销卡号 line. There is one line for
        // every block from block 1 on.
        for (int b = 2; b <= 11; ++b) {
            blacklist << F32;
            blacklistLines << QStringLiteral("注销卡号: ");
        }
        QTest::addRow("blacklist") << blacklist << blacklistLines;
        QTest::addRow("clear") << QStringList { QStringLiteral("000BFFDC08FFFFFF11FFFFFF11FFFFFF") }
                               << QStringList { QStringLiteral("读取的IC卡为：清零卡"),
                                      QStringLiteral("功能项：清除定时开放卡1信息"),
                                      QStringLiteral("功能项：取消所有楼层开放状态") };
        // The time and record cards print a single line, with no 小区编号 line.
        QTest::addRow("time card") << QStringList {
            QStringLiteral("000BFFDC0A") + QString(22, QLatin1Char('F'))
        } << QStringList { QStringLiteral("卡型为：时间卡") };
        QTest::addRow("record card") << QStringList {
            QStringLiteral("000BFFE514") + QString(22, QLatin1Char('F'))
        } << QStringList { QStringLiteral("此卡用于读使用记录") };
        // An unknown type prints nothing past the port and success lines.
        QTest::addRow("unknown type")
            << QStringList { QStringLiteral("000BFFDC0E") + QString(22, QLatin1Char('F')) } << QStringList();
    }

    void cardFamilies()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QStringList, decoded);
        // The owner rows are added for every row so that the owner card can show its name and
        // elevators. The other families' expected lines show none of them.
        addOwnerRows();
        writeCard(blocks);
        // Set to 50 first, so that reading 0 afterwards shows the read reset it.
        m_f.progress->setValue(50);
        m_f.click("spSkinButton30");
        QCOMPARE(
            m_f.contentLines(), (QStringList { kPortLine, kReadOk } + decoded + QStringList { QString() }));
        QCOMPARE(m_f.progress->value(), 0);
        QVERIFY(!m_f.issuer->portOpen());
    }

    // The owner's record goes to the owner dialog: the stored record with the card's fields
    // over it, never what an earlier selection left in the session.
    void ownerCardOpensItsDialog()
    {
        addOwnerRows();
        writeCard(ownerCard());
        // Stale values left in the session, to show the read replaces the whole owner.
        m_f.session.currentOwner.number = 77;
        m_f.session.currentOwner.password = 7777;
        QSignalSpy owners(m_f.tab.get(), &ReadCardTab::ownerCardRead);
        QSignalSpy properties(m_f.tab.get(), &ReadCardTab::propertyCardRead);

        m_f.click("spSkinButton30");
        QCOMPARE(owners.size(), 1);
        QCOMPARE(properties.size(), 0);
        // The one box comes from the cancelled state of owner 123.
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box("提示", "此信息已注销") });
        const Owner& read = m_f.session.currentOwner;
        QCOMPARE(read.number, 123);
        QCOMPARE(read.name, QStringLiteral("张三"));
        QCOMPARE(read.limits.validUntil, QDate(2007, 6, 5));
        QCOMPARE(read.elevators[1].number, 5);
        // With no record loader set, the 7777 left in the session is not carried over.
        QVERIFY(!read.password);

        // The loader supplies a stored record for 123 only. On the second read its password and
        // remarks appear, but its 2030 date is overwritten by the card's.
        m_f.tab->setRecordLoaders(
            [](int number, Owner* owner, QString*) {
                if (number != 123)
                    return false;
                owner->number = number;
                owner->password = 4321;
                owner->remarks = QStringLiteral("老住户");
                owner->limits.validUntil = QDate(2030, 1, 1);
                return true;
            },
            {});
        m_f.click("spSkinButton30");
        QCOMPARE(owners.size(), 2);
        QCOMPARE(read.password, 4321);
        QCOMPARE(read.remarks, QStringLiteral("老住户"));
        QCOMPARE(read.limits.validUntil, QDate(2007, 6, 5)); // the card's date wins
    }

    // In the main window an owner or property card read opens its dialog in edit mode,
    // showing the stored record with the card's limits; the owner's times as the time edits
    // take them.
    void dialogsOfTheMainWindow_data()
    {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("owner") << ownerCard() << QStringList { "Yzicno", "YzName", "Yzstime", "Yzetime" }
                               << QStringList { "123", QStringLiteral("张三"), "08:05:00", "17:30:59" };
        QTest::addRow("property") << kPropertyCard << QStringList { "wyicno", "wyName" }
                                  << QStringList { "65001", QStringLiteral("王五") };
    }

    void dialogsOfTheMainWindow()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, texts);
        addOwnerRows();
        QVERIFY(insertRow(QStringLiteral("wuyecard"),
            { QStringLiteral("卡号"), QStringLiteral("持卡人姓名") }, { "65001", QStringLiteral("王五") }));
        writeCard(blocks);
        // A login with rights is set before MainWindow is built on this session.
        m_f.session.loginUser = QStringLiteral("user");
        m_f.session.loginRights = QStringLiteral("1");
        MainWindow window(m_f.session);
        QStringList shown;
        // The reading itself runs event loops: wait for the dialog rather than for the next turn.
        QTimer answer;
        // The click does not return while the read's nested event loops and the modal dialog run.
        // Polling every 20 ms lets the timer fire inside those loops and catch the dialog.
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped first, so only the first modal dialog is read and closed.
            answer.stop();
            for (const QString& edit : edits)
                shown << dialog->findChild<QLineEdit*>(edit)->text();
            dialog->reject();
        });
        answer.start();
        // Several buttons carry this name. Only the one whose top-level window is the main window
        // is clicked.
        for (QPushButton* button : window.findChildren<QPushButton*>(QStringLiteral("spSkinButton30")))
            if (button->window() == &window)
                button->click();
        // Stays empty, and so fails, if no dialog ever showed.
        QCOMPARE(shown, texts);
    }

    void propertyCardOpensItsDialog()
    {
        writeCard(kPropertyCard);
        // A stale name, which the property read must clear.
        m_f.session.currentPropertyCard.name = QStringLiteral("王五");
        QSignalSpy owners(m_f.tab.get(), &ReadCardTab::ownerCardRead);
        QSignalSpy properties(m_f.tab.get(), &ReadCardTab::propertyCardRead);
        m_f.click("spSkinButton30");
        QCOMPARE(properties.size(), 1);
        QCOMPARE(owners.size(), 0);
        QCOMPARE(m_f.session.currentPropertyCard.number, 65001);
        QCOMPARE(m_f.session.currentPropertyCard.validUntil, QDate(2007, 6, 5));
        QCOMPARE(m_f.session.currentPropertyCard.name, QString());
    }

    void copiedOwnerCardWarns()
    {
        addOwnerRows();
        writeCard(ownerCard());
        // Applied after writeCard, because writeCard places a new blank card.
        markAsCopy();
        m_f.click("spSkinButton30");
        // The cancellation notice comes first, then the copy warning.
        QCOMPARE(MessageBox::takeRecords(),
            (QList<MessageBox::Record> {
                box("提示", "此信息已注销"), box("电梯IC卡发卡管理系统", "此用户卡可能已被复制！！！") }));
    }

    // "验卡" decides the card read last at the chosen elevator and moment: its floors in that
    // elevator's layout and the moment it would be refused, or the reason it is refused.
    void rideCheckOfTheCardRead()
    {
        // With no card read yet, the check refuses with a box.
        m_f.click("rideCheckButton");
        QCOMPARE(MessageBox::takeRecords(), QList<MessageBox::Record> { box("提示", "请先读取IC卡信息！") });

        addOwnerRows();
        // xqno 11 matches the card's 小区编号.
        QVERIFY(saveSettings({ { QStringLiteral("xqno"), QStringLiteral("11") } }));
        // Gives the combo its items, so index 1 chooses 二号梯.
        m_f.tab->setElevatorNames({ QStringLiteral("一号梯"), QStringLiteral("二号梯") });
        writeCard(ownerCard());
        m_f.click("spSkinButton30");
        // Discards the cancellation box of this read.
        MessageBox::takeRecords();
        m_f.tab->findChild<QComboBox*>(QStringLiteral("rideElevator"))->setCurrentIndex(1);
        auto* moment = m_f.tab->findChild<QDateTimeEdit*>(QStringLiteral("rideMoment"));
        // A Monday, one of the card's days, and before its valid-until date of 2007-06-05. 09:00
        // is inside 08:05 to 17:30:59, so the ride is allowed, and 17:31 is the first minute after
        // that window. 18:00 is outside it, so the ride is refused.
        const QDate monday(2007, 6, 4);
        moment->setDateTime(QDateTime(monday, QTime(9, 0)));
        m_f.click("rideCheckButton");
        moment->setDateTime(QDateTime(monday, QTime(18, 0)));
        m_f.click("rideCheckButton");
        // Two checks of four lines each, each followed by an empty line, make the last nine lines.
        QCOMPARE(m_f.contentLines().mid(m_f.contentLines().size() - 9),
            (QStringList { QStringLiteral("验卡：二号梯 2007-06-04 09:00"),
                QStringLiteral("验卡结果：允许乘梯"), QStringLiteral("可用楼层：B1层 2层"),
                QStringLiteral("拒绝时刻：2007-06-04 17:31"), QString(),
                QStringLiteral("验卡：二号梯 2007-06-04 18:00"), QStringLiteral("验卡结果：拒绝乘梯"),
                QStringLiteral("原因：不在可用时段内"), QString() }));
        // The check writes only to the text box and raises no box.
        QVERIFY(MessageBox::takeRecords().isEmpty());
    }

    // Readings accumulate until "清空内容"; a failed read shows its result line (and why the
    // port failed) only.
    void failedReadsAndClearing()
    {
        // The fixture's issuer has no card yet, so this read finds none.
        m_f.click("spSkinButton30");
        // Saved between clicks; the second click uses the new port, so the port is taken from the
        // settings on each read.
        QVERIFY(saveSettings({ { QStringLiteral("ComPort"), QStringLiteral("nosuch") } }));
        m_f.click("spSkinButton30");
        QCOMPARE(m_f.contentLines(),
            (QStringList { kPortLine, QStringLiteral("提示：未检测到IC卡！"), QString(),
                QStringLiteral("串口nosuch:打开失败"), QStringLiteral("警告：串口号有误,请检查！"),
                QStringLiteral("串口nosuch不存在"), QString() }));
        // Neither failure raises a box; both are reported in the text only.
        QVERIFY(MessageBox::takeRecords().isEmpty());

        m_f.click("spSkinButton32");
        // The clear button leaves just one empty line.
        QCOMPARE(m_f.contentLines(), QStringList { QString() });
    }
};

QTEST_MAIN(TestReadCardTab)
#include "tst_read_card_tab.moc"
