/*
 * Checks the card decoder against card images written as hex block texts. Each row of the lines
 * table builds an image, decodes it with fixed owner and elevator lookups and compares the text
 * lines that come back. The other slots check what decoding writes into the Owner and PropertyCard
 * passed by reference, which of their fields it leaves as they were, the dialog it picks and the
 * messages it places between lines. A last table maps each read result code to its text line. The
 * lookups, the owner card builder and the line helpers are shared by the rows, so each row only
 * spells out what differs from the default owner card.
 */
#include "reading/CardDecoders.h"

#include <QtTest>

namespace {

// A whole block of F digits, used where a property or blacklist image has a block with no data.
const QString F32 = QString(32, QLatin1Char('F'));

// An image from the block texts as the card holds them (community number low byte first);
// blocks not given are empty.
CardImage image(const QStringList& blocks)
{
    // A default image, so an empty block list gives the image that the unread card row expects to
    // decode to no lines at all.
    CardImage card;
    // Only the first fifteen texts are copied, and any further ones are dropped; ownerCard builds
    // exactly fifteen.
    for (int i = 0; i < blocks.size() && i < 15; ++i)
        card.blocks[size_t(i)] = blocks.at(i);
    return card;
}

// Builds an owner as the register lookup returns it. The active flag lives in the limits, and
// false shows as 注销：已注销 in kOwner123.
Owner owner(const QString& name, const QString& phone, const QString& address, const QDate& created,
    const QTime& createdAt, bool active)
{
    Owner o;
    o.name = name;
    o.phone = phone;
    o.address = address;
    o.createdDate = created;
    o.createdTime = createdAt;
    o.limits.active = active;
    return o;
}

// Owners 123 (cancelled) and 124; elevators 3 (16 floors, no floor order) and 5 (floor order
// B1,1,2).
ReadLookups lookups()
{
    ReadLookups l;
    // Fills the row only for owners 123 and 124 and returns false for any other number, so the
    // owner 125 row expects just its number line and no register lines.
    l.owner = [](int number, Owner* row) {
        if (number == 123)
            *row = owner(QStringLiteral("张三"), QStringLiteral("13800000000"), QStringLiteral("1栋101"),
                QDate(2017, 1, 1), QTime(8, 0), false);
        else if (number == 124)
            *row = owner(QStringLiteral("李四"), QStringLiteral("139"), QStringLiteral("2栋"),
                QDate(2018, 2, 3), QTime(9, 10, 11), true);
        else
            return false;
        return true;
    };
    // Elevator 3 has no floor order and elevator 5 has one. Any other number returns false, and
    // the unknown elevator row expects no elevator lines for it.
    l.elevator = [](int number, Elevator* row) {
        if (number == 3) {
            row->name = QStringLiteral("一号梯");
            row->topFloor = 16;
            row->basements = 2;
        } else if (number == 5) {
            row->name = QStringLiteral("二号梯");
            row->topFloor = 2;
            row->basements = 1;
            row->floorOrder = QStringLiteral("B1,1,2");
        } else {
            return false;
        }
        return true;
    };
    return l;
}

// An owner card of community 11 in elevators 3 (floors 1, 16, 17) and 5 (floors 1, 3).
QStringList ownerCard(const QString& number = QStringLiteral("007B"),
    const QString& count = QStringLiteral("000A"), const QString& date = QStringLiteral("050607"),
    const QString& window = QStringLiteral("4105081E11"), const QString& copyFlag = QStringLiteral("00"))
{
    // Each parameter replaces one field of the image: the number in block 0, the count in blocks 1
    // and 2, the date and time window in block 3, and the copy flag in the last block, 14.
    QStringList b;
    b << QStringLiteral("0B00") + number + QStringLiteral("020305FFFFFFFFFFFFFFFFFF")
      << count + QString(28, QLatin1Char('F')) << count + QString(28, QLatin1Char('F'))
      << date + window + QStringLiteral("FFFFFFFF00FFFFFF")
      << QStringLiteral("0180010000000000000000C9FFFFFFFF")
      << QStringLiteral("0500000000000000000000C9FFFFFFFF");
    // Six identical blocks, 6 to 11, so the image ends with fifteen blocks and the copy flag lands
    // in block 14.
    for (int i = 6; i <= 11; ++i)
        b << QStringLiteral("00000000000000000000FFFFFFFFFFFF");
    b << QStringLiteral("0000") + QString(28, QLatin1Char('F'))
      << QStringLiteral("0100FFFF") + QString(24, QLatin1Char('F'))
      << QStringLiteral("00") + copyFlag + QString(28, QLatin1Char('0'));
    return b;
}

// Puts the owner lines of a row between the fixed head (card type, community 11) and the fixed
// tail for elevators 3 and 5 that the default block 0 of ownerCard yields.
QStringList ownerLines(const QStringList& middle)
{
    QStringList lines = { QStringLiteral("读取的IC卡为：用户卡"), QStringLiteral("小区编号：11") };
    return lines + middle
        + QStringList { QStringLiteral("电梯名称：一号梯"), QStringLiteral("电梯编号：3"),
              QStringLiteral("可用楼层： 1层 16层 -1层"), QStringLiteral("电梯名称：二号梯"),
              QStringLiteral("电梯编号：5"), QStringLiteral("可用楼层： B1层 2层") };
}

// Owner 123 as the lookup returns it. The inactive flag shows as 已注销, and the time 8:00 is printed
// with seconds.
const QStringList kOwner123 = { QStringLiteral("编号：123"), QStringLiteral("姓名：张三"),
    QStringLiteral("电话：13800000000"), QStringLiteral("住址：1栋101"), QStringLiteral("注销：已注销"),
    QStringLiteral("创建日期：2017-01-01"), QStringLiteral("创建时间：08:00:00") };

// Lists the floors first to last, each followed by 层 and a space; for 65 and 72 that is eight
// floors ending in "72层 ".
QString controlledFloors(int first, int last)
{
    QString line = QStringLiteral("控制楼层：");
    for (int k = first; k <= last; ++k)
        line += QString::number(k) + QStringLiteral("层 ");
    return line;
}

} // namespace

// Each slot makes its own Owner and PropertyCard, so no decoded state carries over from one test
// to the next.
class TestCardDecoders : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QStringList>("expected");

        // Limit lines for ownerCard's default count, date and window. The start time keeps
        // unpadded fields, as in 8:5:00.
        const QStringList limits = { QStringLiteral("卡中次数：10"), QStringLiteral("有效日期：2007年6月5日"),
            QStringLiteral("星期控制： 一  日 "), QStringLiteral("起始时间：8:5:00"),
            QStringLiteral("截止时间：17:30:59") };
        QTest::addRow("owner") << ownerCard() << ownerLines(kOwner123 + limits);
        QTest::addRow("owner active")
            << ownerCard(QStringLiteral("007C"))
            << ownerLines(
                   QStringList { QStringLiteral("编号：124"), QStringLiteral("姓名：李四"),
                       QStringLiteral("电话：139"), QStringLiteral("住址：2栋"), QStringLiteral("注销：否"),
                       QStringLiteral("创建日期：2018-02-03"), QStringLiteral("创建时间：09:10:11") }
                   + limits);
        // An owner the lookup does not know still gets its number line, but no name, phone,
        // address, cancel or creation lines.
        QTest::addRow("owner not in the register") << ownerCard(
            QStringLiteral("007D")) << ownerLines(QStringList { QStringLiteral("编号：125") } + limits);
        QTest::addRow("owner unlimited date")
            << ownerCard(QStringLiteral("007B"), QStringLiteral("000A"), QStringLiteral("1F0C63"))
            << ownerLines(kOwner123
                   + QStringList { QStringLiteral("卡中次数：10"), QStringLiteral("有效日期：无限制"),
                       QStringLiteral("星期控制： 一  日 "), QStringLiteral("起始时间：8:5:00"),
                       QStringLiteral("截止时间：17:30:59") });
        // With FB fill in the count and date and a zero window, the count, date and weekday lines
        // keep their labels with empty values, and no time lines follow.
        QTest::addRow("owner without limits")
            << ownerCard(QStringLiteral("007B"), QStringLiteral("FBFB"), QStringLiteral("FBFBFB"),
                   QStringLiteral("0000000000"))
            << ownerLines(kOwner123
                   + QStringList { QStringLiteral("卡中次数："), QStringLiteral("有效日期："),
                       QStringLiteral("星期控制：") });
        // A single FB byte in the date is enough to empty the date line, while the count and the
        // weekday line still show values.
        QTest::addRow("owner with one FB date byte")
            << ownerCard(QStringLiteral("007B"), QStringLiteral("0001"), QStringLiteral("05FB07"),
                   QStringLiteral("7F00000000"))
            << ownerLines(kOwner123
                   + QStringList { QStringLiteral("卡中次数：1"), QStringLiteral("有效日期："),
                       QStringLiteral("星期控制： 一  二  三  四  五  六  日 ") });
        // Only block 0 is replaced. The expected lines keep the head, owner and limit lines and
        // drop every elevator line.
        QStringList unknownElevator = ownerCard();
        unknownElevator[0] = QStringLiteral("0B00007B0209FFFFFFFFFFFFFFFFFFFF");
        QTest::addRow("owner in an unknown elevator")
            << unknownElevator
            << QStringList { QStringLiteral("读取的IC卡为：用户卡"), QStringLiteral("小区编号：11") }
                + kOwner123 + limits;

        QTest::addRow("elevator number")
            << QStringList { QStringLiteral("0B00FFFE010305010578FFFFFFFFFFFF") }
            << QStringList { QStringLiteral("读取的IC卡为：电梯编号卡"), QStringLiteral("小区编号：11"),
                   QStringLiteral("电梯编号：3"), QStringLiteral("授权楼层开放时间：5秒"),
                   QStringLiteral("自动选层按下时间：1秒"), QStringLiteral("主继电器导通时间：5秒"),
                   QStringLiteral("访客联动等待时间：120秒") };

        // The three property rows differ only in the first bytes of block 3; with all FB there,
        // the expiry line is left out.
        QTest::addRow("property") << QStringList { QStringLiteral("0B00FDE903FFFFFFFFFFFFFFFFFFFF12"), F32,
            F32, QStringLiteral("050607FFFFFFFFFFFFFFFFFFFFFF1234") }
                                  << QStringList { QStringLiteral("读取的IC卡为：物业卡"),
                                         QStringLiteral("小区编号：11"), QStringLiteral("IC卡编号为：65001"),
                                         QStringLiteral("有效期至：2007-6-5") };
        QTest::addRow("property 2019")
            << QStringList { QStringLiteral("0B00FDE903FFFFFFFFFFFFFFFFFFFF12"), F32, F32,
                   QStringLiteral("060513FFFFFFFFFFFFFFFFFFFFFF1234") }
            << QStringList { QStringLiteral("读取的IC卡为：物业卡"), QStringLiteral("小区编号：11"),
                   QStringLiteral("IC卡编号为：65001"), QStringLiteral("有效期至：2019-5-6") };
        QTest::addRow("property without date")
            << QStringList { QStringLiteral("0B00FDE903FFFFFFFFFFFFFFFFFFFF12"), F32, F32,
                   QStringLiteral("FBFBFBFFFFFFFFFFFFFFFFFFFFFF1234") }
            << QStringList { QStringLiteral("读取的IC卡为：物业卡"), QStringLiteral("小区编号：11"),
                   QStringLiteral("IC卡编号为：65001") };

        // Expected lines each hold one group of the floors block, and groups with no controlled
        // floor give no line here.
        QTest::addRow("immediate control, three bytes")
            << QStringList { QStringLiteral("0B00FFA60401") + QStringLiteral("0100800000000000")
                   + QStringLiteral("0005") }
            << QStringList { QStringLiteral("读取的IC卡为：立即管控卡"), QStringLiteral("控制楼层：1层 "),
                   QStringLiteral("控制楼层：24层 "), QStringLiteral("控制楼层：73层 75层 ") };
        QTest::addRow("immediate control, every floor open")
            << QStringList { QStringLiteral("0B00FFA604000000000000000000FFFF") }
            << QStringList { QStringLiteral("读取的IC卡为：立即管控卡"), controlledFloors(65, 72),
                   controlledFloors(73, 80) };
        // Every line covers a group of eight floors; floors 1 and 10 are missing from their groups
        // and all other floors up to 80 are listed.
        QTest::addRow("immediate control, floors 1 and 10 open")
            << QStringList { QStringLiteral("0B00FFA60401FEFDFFFFFFFFFFFFFFFF") }
            << QStringList { QStringLiteral("读取的IC卡为：立即管控卡"), controlledFloors(2, 8),
                   QStringLiteral("控制楼层：9层 11层 12层 13层 14层 15层 16层 "), controlledFloors(17, 24),
                   controlledFloors(25, 32), controlledFloors(33, 40), controlledFloors(41, 48),
                   controlledFloors(49, 56), controlledFloors(57, 64), controlledFloors(65, 72),
                   controlledFloors(73, 80) };

        // Weekdays are listed from Sunday down to Monday, and hours and minutes are shown
        // unpadded.
        QTest::addRow("timed control")
            << QStringList { QStringLiteral("0B00FFA70501FFFFFFFFFFFFFFFFFFFF"),
                   QStringLiteral("7F00003B1701FB000000000000000000") }
            << QStringList { QStringLiteral("读取的IC卡为：定时管控卡"),
                   QStringLiteral("星期限制:  星期日  星期六  星期五  星期四  星期三  星期二  星期一 "),
                   QStringLiteral("起始时间: 0时0分"), QStringLiteral("截止时间: 23时59分"),
                   QStringLiteral("控制楼层：1层 2层 4层 5层 6层 7层 8层 ") };
        QTest::addRow("timed control, Monday and Friday")
            << QStringList { QStringLiteral("0B00FFA70501FFFFFFFFFFFFFFFFFFFF"),
                   QStringLiteral("111E082D110000000000000000000000") }
            << QStringList { QStringLiteral("读取的IC卡为：定时管控卡"),
                   QStringLiteral("星期限制:  星期五  星期一 "), QStringLiteral("起始时间: 8时30分"),
                   QStringLiteral("截止时间: 17时45分") };

        // The cancelled numbers of the first data block share one line; each further F32 block
        // adds an empty 注销卡号 line.
        QStringList blacklist = { QStringLiteral("0B00FFA40603FFFFFFFFFFFFFFFFFF12"),
            QStringLiteral("007B00C8") + QString(24, QLatin1Char('F')) };
        QStringList blacklistLines
            = { QStringLiteral("读取的IC卡为：黑名单卡"), QStringLiteral("注销卡号:  123 200") };
        QStringList emptyBlacklist = { QStringLiteral("0B00FFA507FFFFFFFFFFFFFFFFFFFF12") };
        QStringList emptyBlacklistLines = { QStringLiteral("读取的IC卡为：黑名单卡") };
        // Adds ten F32 blocks to the owner blacklist and eleven to the empty one, so both images
        // hold twelve blocks and both expected lists hold twelve lines.
        for (int b = 1; b <= 11; ++b) {
            if (b > 1) {
                blacklist << F32;
                blacklistLines << QStringLiteral("注销卡号: ");
            }
            emptyBlacklist << F32;
            emptyBlacklistLines << QStringLiteral("注销卡号: ");
        }
        QTest::addRow("owner blacklist") << blacklist << blacklistLines;
        QTest::addRow("property cancel, every slot FFFF") << emptyBlacklist << emptyBlacklistLines;

        // One 功能项 line per set item, in block order.
        QTest::addRow("clear, two items")
            << QStringList { QStringLiteral("0B00FFDC08FFFFFF11FFFFFF11FFFFFF") }
            << QStringList { QStringLiteral("读取的IC卡为：清零卡"),
                   QStringLiteral("功能项：清除定时开放卡1信息"),
                   QStringLiteral("功能项：取消所有楼层开放状态") };
        QTest::addRow("clear, all items")
            << QStringList { QStringLiteral("0B00FFDC08FFFFFF1111111111FFFFFF") }
            << QStringList { QStringLiteral("读取的IC卡为：清零卡"),
                   QStringLiteral("功能项：清除定时开放卡1信息"),
                   QStringLiteral("功能项：清除定时开放卡2信息"), QStringLiteral("功能项：清除黑名单1信息"),
                   QStringLiteral("功能项：清除黑名单2信息"),
                   QStringLiteral("功能项：取消所有楼层开放状态") };
        QTest::addRow("clear, byte 11 only")
            << QStringList { QStringLiteral("0B00FFDC08FFFFFFFFFFFF11FFFFFFFF") }
            << QStringList { QStringLiteral("读取的IC卡为：清零卡"),
                   QStringLiteral("功能项：清除黑名单2信息") };

        // Card types that yield one fixed line whatever the other bytes hold, keyed by the type
        // byte placed after 0B00FFDC.
        const QList<QPair<QString, QString>> fixed = {
            { "09", "卡型为：功能卡1" },
            { "0A", "卡型为：时间卡" },
            { "0B", "卡型为：功能卡" },
            { "0C", "卡型为：编号锁定卡" },
            { "0D", "卡型为：功能锁定卡" },
            { "0F", "卡型为：物业密码卡" },
            { "10", "卡型为：扇区设置卡" },
            { "11", "卡型为：扇区锁定卡" },
            { "12", "卡型为：开关卡" },
            { "13", "卡型为：出厂设置卡" },
            { "14", "此卡用于读使用记录" },
            { "15", "此卡用于使用记录开关" },
            { "16", "此卡用于清除使用记录" },
        };
        // The block is padded with 22 F digits to 32 in all, and the expected list holds nothing
        // but the fixed line.
        for (const auto& f : fixed)
            QTest::addRow("type %s", qPrintable(f.first))
                << QStringList { QStringLiteral("0B00FFDC") + f.first + QString(22, QLatin1Char('F')) }
                << QStringList { f.second };
        // Type bytes the decoder is expected to give no lines for, among them 0E between known
        // types and the values above 16.
        for (const char* code : { "0E", "17", "18", "19", "20", "21", "00", "22", "FF" })
            QTest::addRow("type %s adds nothing", code) << QStringList {
                QStringLiteral("0B00FFDC") + QLatin1String(code) + QString(22, QLatin1Char('F'))
            } << QStringList();
        QTest::addRow("unread card") << QStringList() << QStringList();
        // A block of 30 digits instead of 32 still gives the switch card line.
        QTest::addRow("switch card of 30 digits")
            << QStringList { QStringLiteral("0B00FFDC12FFFFFFFFFFFFFFFFFFFF") }
            << QStringList { QStringLiteral("卡型为：开关卡") };
    }

    // Compares the text lines only; the slots below check the records that decoding fills.
    void lines()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QStringList, expected);
        Owner user;
        PropertyCard admin;
        // Fresh records each time, since decoding writes into user and admin.
        const CardReading reading = decodeCard(image(blocks), lookups(), user, admin);
        QCOMPARE(reading.lines, expected);
    }

    void ownerRecordAndWarnings()
    {
        Owner user;
        // A third elevator slot that this card does not fill, so it must keep 77 after decoding.
        user.elevators[2].number = 77; // kept
        // Set beforehand and expected still set afterwards: decoding the window does not clear
        // this flag.
        user.limits.timeWindow.enabled = true;
        PropertyCard admin;
        // An owner card must leave the property record untouched, as the last check confirms.
        admin.number = 4321; // untouched
        const CardReading reading = decodeCard(image(ownerCard()), lookups(), user, admin);
        QCOMPARE(reading.typeCode, QStringLiteral("02"));
        QCOMPARE(reading.dialog, ReadDialog::Owner);
        // Owner 123 is inactive in the lookup, which gives the one message checked below.
        QVERIFY(reading.ownerCancelled());
        QVERIFY(!reading.copyWarning());
        QCOMPARE(reading.messages.size(), 1);
        QCOMPARE(reading.messages[0].afterLine, 7); // right after "注销：已注销"
        QCOMPARE(reading.lines.at(6), QStringLiteral("注销：已注销"));
        QCOMPARE(reading.messages[0].caption, QStringLiteral("提示"));
        QCOMPARE(reading.messages[0].text, QStringLiteral("此信息已注销"));

        QCOMPARE(user.number, 123);
        QCOMPARE(user.name, QStringLiteral("张三"));
        QCOMPARE(user.phone, QStringLiteral("13800000000"));
        QCOMPARE(user.address, QStringLiteral("1栋101"));
        QCOMPARE(user.createdDate, QDate(2017, 1, 1));
        QCOMPARE(user.createdTime, QTime(8, 0));
        QCOMPARE(user.limits.useCount, std::optional<int>(10));
        QCOMPARE(user.limits.validUntil, QDate(2007, 6, 5));
        QVERIFY(user.limits.weekdays == (Weekdays { true, false, false, false, false, false, true }));
        QCOMPARE(user.limits.timeWindow.start, QTime(8, 5)); // the line shows 8:5:00
        QCOMPARE(user.limits.timeWindow.end, QTime(17, 30, 59));
        QVERIFY(user.limits.timeWindow.enabled);
        QCOMPARE(user.elevators[0].number, 3);
        QCOMPARE(user.elevators[0].name, QStringLiteral("一号梯"));
        QCOMPARE(user.elevators[0].topFloor, 16);
        QCOMPARE(user.elevators[0].basements, 2);
        // The floors text has 64 positions, one for each floor bit of the elevator.
        QCOMPARE(user.elevators[0].floors->text(),
            QStringLiteral("000000011000000000000001") + QString(40, QLatin1Char('0')));
        QCOMPARE(user.elevators[1].number, 5);
        QCOMPARE(user.elevators[1].floorOrder, QStringLiteral("B1,1,2"));
        QCOMPARE(user.elevators[2].number, 77);
        QCOMPARE(admin.number, 4321);
    }

    // A card without limits clears the use count and the weekdays, but keeps an earlier expiry
    // date and time window start.
    void ownerWithoutLimitsKeepsDate()
    {
        Owner user;
        user.limits.validUntil = QDate(2020, 1, 1);
        user.limits.useCount = 5;
        user.limits.timeWindow.start = QTime(1, 0);
        PropertyCard admin;
        decodeCard(image(ownerCard(QStringLiteral("007D"), QStringLiteral("FBFB"), QStringLiteral("FBFBFB"),
                       QStringLiteral("0000000000"))),
            lookups(), user, admin);
        QVERIFY(!user.limits.useCount);
        QCOMPARE(user.limits.validUntil, QDate(2020, 1, 1));
        QVERIFY(user.limits.weekdays == Weekdays {});
        QCOMPARE(user.limits.timeWindow.start, QTime(1, 0));
    }

    void copiedOwnerCard()
    {
        Owner user;
        PropertyCard admin;
        const CardReading reading
            = decodeCard(image(ownerCard(QStringLiteral("007C"), QStringLiteral("000A"),
                             QStringLiteral("050607"), QStringLiteral("4105081E11"), QStringLiteral("01"))),
                lookups(), user, admin);
        QVERIFY(reading.copyWarning());
        QVERIFY(!reading.ownerCancelled());
        QCOMPARE(reading.messages.size(), 1);
        // The copy warning goes after the last line, unlike the cancel notice, which follows its
        // own line.
        QCOMPARE(reading.messages[0].afterLine, int(reading.lines.size()));
        QCOMPARE(reading.messages[0].text, QStringLiteral("此用户卡可能已被复制！！！"));
        // Only the low digit of the flag counts.
        const CardReading high
            = decodeCard(image(ownerCard(QStringLiteral("007C"), QStringLiteral("000A"),
                             QStringLiteral("050607"), QStringLiteral("4105081E11"), QStringLiteral("10"))),
                lookups(), user, admin);
        QVERIFY(!high.copyWarning());
    }

    void ownerWithoutLookups()
    {
        Owner user;
        PropertyCard admin;
        // Empty lookups: eight lines are expected, the two head lines, the number line and the
        // five limit lines. Elevator numbers are still stored, but without names.
        const CardReading reading = decodeCard(image(ownerCard()), ReadLookups(), user, admin);
        QCOMPARE(reading.lines.size(), 2 + 1 + 5);
        QCOMPARE(reading.dialog, ReadDialog::Owner);
        QCOMPARE(user.elevators[1].number, 5);
        QVERIFY(user.elevators[1].name.isEmpty());
    }

    void propertyRecord()
    {
        Owner user;
        PropertyCard admin;
        admin.name = QStringLiteral("kept");
        admin.validUntil = QDate(2001, 1, 1);
        // An undated property card keeps the earlier expiry and name and sets only the number; the
        // dated card after it overwrites the expiry.
        const CardReading reading
            = decodeCard(image({ QStringLiteral("0B00FDE903FFFFFFFFFFFFFFFFFFFF12"), F32, F32,
                             QStringLiteral("FBFBFBFFFFFFFFFFFFFFFFFFFFFF1234") }),
                lookups(), user, admin);
        QCOMPARE(reading.dialog, ReadDialog::Property);
        QVERIFY(reading.messages.isEmpty());
        QCOMPARE(admin.number, 65001);
        QCOMPARE(admin.validUntil, QDate(2001, 1, 1));
        QCOMPARE(admin.name, QStringLiteral("kept"));
        decodeCard(image({ QStringLiteral("0B00FDE903FFFFFFFFFFFFFFFFFFFF12"), F32, F32,
                       QStringLiteral("050607FFFFFFFFFFFFFFFFFFFFFF1234") }),
            lookups(), user, admin);
        QCOMPARE(admin.validUntil, QDate(2007, 6, 5));
    }

    void otherCardsOpenNoDialog()
    {
        Owner user;
        PropertyCard admin;
        // A clear card, unlike owner and property cards, asks for no dialog.
        QCOMPARE(
            decodeCard(image({ QStringLiteral("0B00FFDC08FFFFFF11FFFFFF11FFFFFF") }), lookups(), user, admin)
                .dialog,
            ReadDialog::None);
    }

    // Codes 0 to 4 each map to a line, and 5 gives an empty string.
    void resultLines_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("line");
        QTest::addRow("0") << 0 << QStringLiteral("读卡信息成功！");
        QTest::addRow("1") << 1 << QStringLiteral("警告：串口号有误,请检查！");
        QTest::addRow("2") << 2 << QStringLiteral("提示：未检测到IC卡！");
        QTest::addRow("3") << 3 << QStringLiteral("提示：卡密码校验错误！");
        QTest::addRow("4") << 4 << QStringLiteral("错误：读卡失败！");
        QTest::addRow("5") << 5 << QString();
    }

    void resultLines()
    {
        QFETCH(int, result);
        QFETCH(QString, line);
        QCOMPARE(readResultLine(result), line);
    }
};

// QTEST_GUILESS_MAIN sets up only a core application; these tests decode data and open no widgets.
QTEST_GUILESS_MAIN(TestCardDecoders)
#include "tst_card_decoders.moc"
