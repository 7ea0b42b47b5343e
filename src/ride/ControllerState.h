#pragma once
// What an elevator controller knows, as the setting cards presented to it have told it: its
// community and number, the card sectors and key, its floor layout, the lists it refuses, the
// property call-elevator passwords, and the floors open to everybody. applySettingCard changes
// the state as a setting card says; the ride rule (ride/RideRule.h) decides a ride against it.

#include "cards/Records.h"

#include <QDate>
#include <QList>
#include <QTime>

#include <array>
#include <optional>

struct ControllerFloors {
    int basements = 0;
    int topFloor = 64;
    int publicFloor = 0;
    QString floorOrder; // floor names by position, separated by ","; empty: 1..top, then -1..-basements
};

struct CallPassword {
    std::optional<quint32> password;
    std::optional<QDate> validUntil;
};

// A timed control card's floors: open to everybody on its weekdays within its window.
struct TimedOpenFloors {
    quint8 weekdays = 0; // bit 0 Monday ... bit 6 Sunday
    QTime start;
    QTime end;
    quint64 openFloors = 0; // bit p-1: position p open
};

struct ControllerState {
    std::optional<int> community; // none until an elevator number or factory setting card sets it
    int number = 0;
    std::array<quint8, 5> sectors { 1, 2, 3, 4, 5 };
    int keyType = 1; // 0: the per-card key, 1: the fixed key
    std::array<quint8, 6> key { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    ControllerFloors floors;
    QList<int> blacklist; // owner numbers this controller refuses
    QList<int> cancelledPropertyCards;
    std::array<CallPassword, 10> callPasswords;
    int ownerCardType = 1; // item index of 用户卡类型
    int propertyCardType = 1; // item index of 物业卡类型
    quint64 openFloors = 0; // the immediate control card's open floors
    std::optional<TimedOpenFloors> timedOpen;
    bool floorControlDisabled = false;
    bool numberLocked = false;
    bool functionLocked = false;
    bool sectorLocked = false;

    // Whether property cards carry a valid-until date the controller heeds: the property card
    // types "IC卡和FM1208卡，无有效期" and "FM1208卡无校验，无有效期" (items 2 and 3) have none.
    bool propertyCardsExpire() const { return propertyCardType != 2 && propertyCardType != 3; }
};

// What a setting card did: applied (what its kind is called), or refused with the reason.
struct SettingOutcome {
    bool applied = false;
    QString text; // "电梯编号卡" and the like, or the reason it was refused
    bool clearRides = false; // the card clears the rides the controller keeps
};

// True for the type codes of setting cards, which a controller takes as orders, not as rides.
bool isSettingCard(quint8 typeCode);

// Changes state as the setting card of image (as read back from the card) says. A card of
// another community is refused, except the elevator number and factory setting cards, which
// set the community; a card whose setting-card check bytes do not hold is refused; a locked
// setting is refused. Cards that only reach parts a controller model does not keep (time,
// card change, switch) are applied without a change.
SettingOutcome applySettingCard(const CardImage& image, ControllerState& state);
