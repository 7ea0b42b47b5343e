// The ride rule against owner and property cards as the write leaves them on the card: every
// reason a controller refuses, the edges of a window, a date and a count, and the next moment an
// allowed owner card would be refused.

#include "RideCards.h"

#include "cards/DateTimeText.h"
#include "ride/RideRule.h"

#include <QtTest>

// Owner and CardImage must be meta-types before the data functions can carry them in columns.
Q_DECLARE_METATYPE(Owner)
Q_DECLARE_METATYPE(CardImage)

namespace {

// 2026-12-14 is a Monday.
QDateTime at(int day, int hour, int minute)
{
    // Only the day of the month varies; with the 14th a Monday, the 18th is a Friday and the 19th
    // a Saturday.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

ControllerState controller(int number = 3)
{
    ControllerState s;
    // Community 11 matches ownerCard's default, and a top floor of 16 bounds the floors a property
    // card opens.
    s.community = 11;
    s.number = number;
    s.floors.topFloor = 16;
    return s;
}

// Weekdays as the database keeps them: Sunday first ... Monday last.
Owner windowedOwner(const QString& weekdays, const QString& start, const QString& end)
{
    Owner o = testOwner();
    for (int day = 0; day < 7; ++day)
        o.limits.weekdays[size_t(day)] = weekdays.at(6 - day) == QLatin1Char('1');
    // The window is switched on, with its start and end parsed from HH:MM:SS text.
    o.limits.timeWindow = { true, ParseTimeText(start), ParseTimeText(end) };
    return o;
}

const QString kWorkdays = QStringLiteral("0011111"); // Monday to Friday

} // namespace

class TestRideRule : public QObject {
    Q_OBJECT

private slots:
    void ownerCardRides_data()
    {
        QTest::addColumn<Owner>("owner");
        QTest::addColumn<int>("controllerNumber");
        QTest::addColumn<QList<int>>("blacklist");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("answer");

        const Owner plain = testOwner();
        const Owner office = windowedOwner(kWorkdays, QStringLiteral("08:00:00"), QStringLiteral("17:30:00"));
        // The end comes before the start, so this window runs over midnight on every day.
        const Owner night = windowedOwner(
            QStringLiteral("1111111"), QStringLiteral("22:00:00"), QStringLiteral("06:00:00"));
        Owner expiring = testOwner();
        // The card is valid through the 15th, so its last minute is allowed and midnight of the
        // 16th is refused.
        expiring.limits.validUntil = QDate(2026, 12, 15);
        Owner oneRide = testOwner();
        // useCount counts the rides left: one still rides and zero is refused.
        oneRide.limits.useCount = 1;
        Owner noRide = testOwner();
        noRide.limits.useCount = 0;

        QTest::addRow("no limits") << plain << 3 << QList<int>() << at(14, 3, 0) << "ALLOW 1 2 16";
        // Controller 5 matches the second slot, whose only floor position is 1.
        QTest::addRow("the second slot's floors") << plain << 5 << QList<int>() << at(14, 3, 0) << "ALLOW 1";
        QTest::addRow("no slot for the controller")
            << plain << 4 << QList<int>() << at(14, 3, 0) << "REFUSE 此卡不能使用本电梯";
        // 123, testOwner's number, is refused even with other numbers on the list.
        QTest::addRow("blacklisted") << plain << 3 << QList<int> { 7, 123 } << at(14, 3, 0)
                                     << "REFUSE 已列入黑名单";
        QTest::addRow("window's first minute")
            << office << 3 << QList<int>() << at(14, 8, 0) << "ALLOW 1 2 16";
        QTest::addRow("window's last minute")
            << office << 3 << QList<int>() << at(18, 17, 30) << "ALLOW 1 2 16";
        QTest::addRow("before the window")
            << office << 3 << QList<int>() << at(14, 7, 59) << "REFUSE 不在可用时段内";
        QTest::addRow("after the window")
            << office << 3 << QList<int>() << at(14, 17, 31) << "REFUSE 不在可用时段内";
        QTest::addRow("Saturday") << office << 3 << QList<int>() << at(19, 9, 0) << "REFUSE 今天不是可用日";
        // For the over-midnight window, 23:00 and 06:00 the next morning are inside and noon is
        // outside.
        QTest::addRow("over midnight, late") << night << 3 << QList<int>() << at(14, 23, 0) << "ALLOW 1 2 16";
        QTest::addRow("over midnight, early") << night << 3 << QList<int>() << at(15, 6, 0) << "ALLOW 1 2 16";
        QTest::addRow("over midnight, noon")
            << night << 3 << QList<int>() << at(15, 12, 0) << "REFUSE 不在可用时段内";
        QTest::addRow("expiry day's last minute")
            << expiring << 3 << QList<int>() << at(15, 23, 59) << "ALLOW 1 2 16";
        QTest::addRow("the day after expiry")
            << expiring << 3 << QList<int>() << at(16, 0, 0) << "REFUSE 已过有效日期";
        QTest::addRow("one ride left") << oneRide << 3 << QList<int>() << at(14, 3, 0) << "ALLOW 1 2 16";
        QTest::addRow("no ride left") << noRide << 3 << QList<int>() << at(14, 3, 0) << "REFUSE 次数已用完";
    }

    void ownerCardRides()
    {
        QFETCH(Owner, owner);
        QFETCH(int, controllerNumber);
        QFETCH(QList<int>, blacklist);
        QFETCH(QDateTime, moment);
        QFETCH(QString, answer);
        ControllerState state = controller(controllerNumber);
        state.blacklist = blacklist;
        QCOMPARE(decisionLine(decideRide(readRideCard(ownerCard(owner)), state, moment)), answer);
    }

    void cardsRefusedWhateverTheirLimits_data()
    {
        QTest::addColumn<CardImage>("card");
        QTest::addColumn<QString>("answer");
        QTest::addRow("other community") << ownerCard(testOwner(), 12) << "REFUSE 非本小区卡";
        CardImage altered = ownerCard(testOwner());
        // Changing block 1 after the write leaves the stored check byte for the old contents, so
        // the check fails before the count is looked at.
        altered.blocks[1].replace(0, 4, QStringLiteral("0063")); // a count written in, its check byte not
        QTest::addRow("count altered") << altered << "REFUSE 卡校验码错误";
        CardImage redated = ownerCard(testOwner());
        // Changing the date characters without their check byte gives the same check-code refusal
        // rather than an expiry answer.
        redated.blocks[3].replace(0, 6, QStringLiteral("1F0C63"));
        QTest::addRow("date altered") << redated << "REFUSE 卡校验码错误";
        CardImage setting = ownerCard(testOwner());
        // Per the row's name, these two characters make the card an elevator number card, which
        // the rule refuses as not a ride card before looking at its limits.
        setting.blocks[0].replace(8, 2, QStringLiteral("01"));
        QTest::addRow("an elevator number card") << setting << "REFUSE 不是乘梯卡";
    }

    void cardsRefusedWhateverTheirLimits()
    {
        QFETCH(CardImage, card);
        QFETCH(QString, answer);
        // Monday 09:00 on controller 3 lies inside every limit testOwner has, so each refusal here
        // comes from the card itself.
        QCOMPARE(decisionLine(decideRide(readRideCard(card), controller(), at(14, 9, 0))), answer);
    }

    void propertyCardRides_data()
    {
        QTest::addColumn<QString>("validUntil");
        QTest::addColumn<int>("cardType");
        QTest::addColumn<QList<int>>("cancelled");
        QTest::addColumn<QString>("answer");
        // A property card that is allowed opens every floor from 1 to the controller's top floor
        // of 16.
        const QString allFloors = QStringLiteral("ALLOW 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
        QTest::addRow("valid") << "2026-12-14" << 1 << QList<int>() << allFloors;
        QTest::addRow("no date") << "" << 1 << QList<int>() << allFloors;
        // Expired the day before; with card type 2 the same date is not checked, and a cancelled
        // number is refused even with no date.
        QTest::addRow("expired") << "2026-12-13" << 1 << QList<int>() << "REFUSE 物业卡已过有效期";
        QTest::addRow("a card type without expiry") << "2026-12-13" << 2 << QList<int>() << allFloors;
        QTest::addRow("cancelled") << "" << 1 << QList<int> { 65001 } << "REFUSE 物业卡已注销";
    }

    void propertyCardRides()
    {
        QFETCH(QString, validUntil);
        QFETCH(int, cardType);
        QFETCH(QList<int>, cancelled);
        QFETCH(QString, answer);
        ControllerState state = controller();
        state.propertyCardType = cardType;
        state.cancelledPropertyCards = cancelled;
        const RideCard card = readRideCard(propertyCard(65001, validUntil));
        // Noon on the 14th, so the row dated the 14th is still valid on its last day.
        QCOMPARE(decisionLine(decideRide(card, state, at(14, 12, 0))), answer);
    }

    void nextRefusalMoment_data()
    {
        QTest::addColumn<Owner>("owner");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDateTime>("refused"); // invalid: time never refuses it

        Owner expiring = testOwner();
        expiring.limits.validUntil = QDate(2027, 3, 1);
        // The next refusal is the first minute after the window closes, 17:31 the same day.
        QTest::addRow("end of the window")
            << windowedOwner(kWorkdays, QStringLiteral("08:00:00"), QStringLiteral("17:30:00"))
            << at(14, 9, 15) << at(14, 17, 31);
        // The window reaches 23:59 every day, so the first refusal after Friday's 09:00 is
        // Saturday at 00:00, the first minute of a day not allowed.
        QTest::addRow("the first day not allowed")
            << windowedOwner(kWorkdays, QStringLiteral("00:00:00"), QStringLiteral("23:59:00"))
            << at(18, 9, 0) << at(19, 0, 0);
        // Expiry refuses from midnight of the day after the valid-until date.
        QTest::addRow("the day after expiry")
            << expiring << at(14, 9, 0) << QDateTime(QDate(2027, 3, 2), QTime(0, 0));
        QTest::addRow("no time limit") << testOwner() << at(14, 9, 0) << QDateTime();
    }

    void nextRefusalMoment()
    {
        QFETCH(Owner, owner);
        QFETCH(QDateTime, moment);
        QFETCH(QDateTime, refused);
        const auto next = nextRefusal(readRideCard(ownerCard(owner)), controller(), moment);
        // nextRefusal gives no value when time never refuses the card, and value_or turns that
        // into the invalid QDateTime the no-limit row expects.
        QCOMPARE(next.value_or(QDateTime()), refused);
    }
};

QTEST_GUILESS_MAIN(TestRideRule)
#include "tst_ride_rule.moc"
