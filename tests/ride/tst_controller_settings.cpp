// A controller's state from the setting cards presented to it, as the builders make them and
// the write leaves them: what each card changes, and the cards a controller refuses.

#include "RideCards.h"

#include "cards/ElevatorNumberCard.h"
#include "cards/FunctionCards.h"
#include "cards/SectorCards.h"
#include "ride/RideRule.h"

#include <QtTest>

// Registering CardImage with Qt's meta-type system lets refusedSettingCards_data put card images
// in a column and QFETCH take them back out.
Q_DECLARE_METATYPE(CardImage)

namespace {

// Every ride in this file is decided at this one moment, so a changed answer comes only from the
// card or the controller state.
const QDateTime kMoment(QDate(2026, 12, 14), QTime(9, 0));

// With floorOrder empty the controller keeps its default floor names; a comma list renames
// positions in order, so in the custom order of numberCardSetsCommunityNumberAndFloors position 1
// is -2, position 2 is -1 and position 16 is 12.
CardImage numberCard(int community, int number, const QString& floorOrder = QString())
{
    Elevator e;
    e.number = number;
    e.openTime = e.autoFloorTime = e.publicTime = e.visitorLinkTime = 5;
    e.basements = 1;
    e.topFloor = 16;
    e.publicFloor = 1;
    e.floorOrder = floorOrder;
    CardImage image;
    BuildElevatorNoCard(communitySettings(community), e, image);
    return asWritten(image);
}

// The owners vector is the complete blacklist the controller takes on, not an addition to it, so
// an empty vector clears the list, as blacklistCardOfThisControllerOnly shows.
CardImage blacklistCard(int elevator, const QVector<int>& owners)
{
    CardImage image;
    BuildOwnerBlacklistImage(communitySettings(11), elevator, owners, image);
    return asWritten(image);
}

CardImage sectorCard()
{
    SectorKeyInput input;
    input.sectors = { 8, 9, 10, 11, 12 };
    input.keyType = 1;
    // Twelve hex digits give the six key bytes that sectorCardSetsSectorsAndKey reads back as 0xA1
    // to 0xA6.
    input.keyText = QStringLiteral("A1A2A3A4A5A6");
    CardImage image;
    BuildSectorSettingCard(communitySettings(11), input, image);
    return asWritten(image);
}

// Once this card is applied, a later number card asking for another number is refused and the
// controller keeps its number.
CardImage lockCard()
{
    CardImage image;
    BuildNumberLockCard(communitySettings(11), image);
    return asWritten(image);
}

// A new controller told its number and layout by the elevator number card.
ControllerState setUp()
{
    ControllerState state;
    applySettingCard(numberCard(11, 3), state);
    return state;
}

QString ride(const ControllerState& state)
{
    // Decides testOwner's card (owner 123, slots for elevators 3 and 5) against the given state,
    // so each test sees what a setting card did through what that owner may ride.
    return decisionLine(decideRide(readRideCard(ownerCard(testOwner())), state, kMoment));
}

} // namespace

class TestControllerSettings : public QObject {
    Q_OBJECT

private slots:
    void numberCardSetsCommunityNumberAndFloors()
    {
        ControllerState state;
        // A controller that has had no number card has no community, so even a card of community
        // 11 is refused as foreign.
        QCOMPARE(ride(state), QStringLiteral("REFUSE 非本小区卡"));
        const SettingOutcome outcome = applySettingCard(numberCard(11, 3), state);
        QVERIFY(outcome.applied);
        QCOMPARE(outcome.text, QStringLiteral("电梯编号卡"));
        QCOMPARE(state.community, std::optional<int>(11));
        QCOMPARE(state.number, 3);
        // Elevator 3 is testOwner's first slot, with floor positions 1, 2 and 16, so the default
        // order names them 1 2 16.
        QCOMPARE(ride(state), QStringLiteral("ALLOW 1 2 16"));

        // Positions 1, 2 and 16 of a custom order carry its names.
        applySettingCard(numberCard(11, 3, QStringLiteral("-2,-1,1,2,3,4,5,0,0,6,7,8,9,10,11,12")), state);
        QCOMPARE(ride(state), QStringLiteral("ALLOW -2 -1 12"));
    }

    void blacklistCardOfThisControllerOnly()
    {
        ControllerState state = setUp();
        // 123 is testOwner's number, so this list blocks him on controller 3.
        QVERIFY(applySettingCard(blacklistCard(3, { 123 }), state).applied);
        QCOMPARE(ride(state), QStringLiteral("REFUSE 已列入黑名单"));

        // A blacklist card for controller 4 is refused by controller 3, and it is refused even
        // though its list is empty.
        const SettingOutcome other = applySettingCard(blacklistCard(4, {}), state);
        QCOMPARE(other.applied, false);
        QCOMPARE(other.text, QStringLiteral("非本电梯的黑名单卡"));

        // The card carries the whole blacklist: an empty one releases him.
        QVERIFY(applySettingCard(blacklistCard(3, {}), state).applied);
        QCOMPARE(ride(state), QStringLiteral("ALLOW 1 2 16"));
    }

    void refusedSettingCards_data()
    {
        QTest::addColumn<CardImage>("card");
        QTest::addColumn<QString>("reason");
        // The lambda runs at once, so the row holds a blacklist card of community 12, which
        // setUp's community-11 controller refuses.
        QTest::addRow("another community's blacklist") << [] {
            CardImage image;
            BuildOwnerBlacklistImage(communitySettings(12), 3, { 123 }, image);
            return asWritten(image);
        }() << "非本小区卡";
        CardImage altered = sectorCard();
        altered.blocks[0].replace(10, 2, QStringLiteral("07")); // sector 1 changed, its check byte not
        QTest::addRow("sector card altered") << altered << "卡校验码错误";
    }

    void refusedSettingCards()
    {
        QFETCH(CardImage, card);
        QFETCH(QString, reason);
        ControllerState state = setUp();
        // The copy is taken before the card is applied, so the comparisons below show that a
        // refused card changes neither the blacklist nor the sectors.
        const ControllerState before = state;
        const SettingOutcome outcome = applySettingCard(card, state);
        QCOMPARE(outcome.applied, false);
        QCOMPARE(outcome.text, reason);
        QCOMPARE(state.blacklist, before.blacklist);
        QCOMPARE(state.sectors, before.sectors);
    }

    void sectorCardSetsSectorsAndKey()
    {
        ControllerState state = setUp();
        QVERIFY(applySettingCard(sectorCard(), state).applied);
        QCOMPARE(state.sectors, (std::array<quint8, 5> { 8, 9, 10, 11, 12 }));
        // The key type and key bytes are read back exactly as sectorCard put them in.
        QCOMPARE(state.keyType, 1);
        QCOMPARE(state.key, (std::array<quint8, 6> { 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6 }));
    }

    void lockedNumberKeepsItsNumber()
    {
        ControllerState state = setUp();
        QVERIFY(applySettingCard(lockCard(), state).applied);
        const SettingOutcome outcome = applySettingCard(numberCard(11, 4), state);
        QCOMPARE(outcome.text, QStringLiteral("编号已锁定"));
        // The refused number card leaves the number that setUp's card gave.
        QCOMPARE(state.number, 3);
    }
};

QTEST_GUILESS_MAIN(TestControllerSettings)
#include "tst_controller_settings.moc"
