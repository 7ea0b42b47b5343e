#pragma once
// The ride rule: what an elevator controller does with an owner or property card presented to
// it at a moment. Pure; the controller simulator, "验卡" on the read-card tab and
// liftcard-cli card check-ride all decide through it.
//
// Where the card layouts leave the meaning open, the rule takes the reading an operator would
// expect:
// - the valid-until date is the last day the card rides, to its last minute;
// - a count of rides left of 0 refuses; FB FB is no count limit;
// - the weekday mask and the daily window both have to hold; a mask of 00 is no weekday limit
//   (the card cannot tell it from "no day"), four 00 time bytes no window;
// - a window's first and last minute are inside it; a window whose end lies before its start
//   runs over midnight, and the weekday is always that of the moment itself;
// - an owner card rides on the first slot that names this controller;
// - a property card opens every floor of the controller's layout.

#include "ride/ControllerState.h"
#include "ride/RideCard.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

enum class RideRefusal {
    None,
    NotRideCard, // neither an owner nor a property card
    OtherCommunity,
    NotThisController, // no slot of the owner card names this controller
    CheckBytes, // the header check bytes do not hold: a damaged or altered card
    Expired, // past the owner card's valid-until date
    NoRidesLeft,
    WrongWeekday,
    OutsideWindow,
    Blacklisted, // the owner is on this controller's blacklist
    PropertyCancelled, // the property card is on the cancel list
    PropertyExpired, // past the property card's valid-until date
};

// The operator's words for a refusal, as the answer lines and the window show them.
QString refusalText(RideRefusal refusal);

struct RideDecision {
    RideRefusal refusal = RideRefusal::None;
    int slot = -1; // the owner card's slot that rode (0-based)
    QList<int> floorPositions; // the floors that open, by position (1-64)
    QStringList floorNames; // their names in the controller's floor layout

    bool allowed() const { return refusal == RideRefusal::None; }
};

// The decision for the card at the moment (to the minute: seconds are not looked at).
RideDecision decideRide(const RideCard& card, const ControllerState& state, const QDateTime& at);

// For a card allowed at the moment: the first later moment at which the rule refuses it
// because of its date, weekdays or window (the end of the window, the first day it may not
// ride, the day after its valid-until date); none when time alone never refuses it.
std::optional<QDateTime> nextRefusal(const RideCard& card, const ControllerState& state, const QDateTime& at);

// The answer line of a decision: "ALLOW" and the floor names, or "REFUSE" and the reason.
QString decisionLine(const RideDecision& decision);

// The name of each floor position 1-64 of the controller's layout (index p-1); "0" where the
// position has no floor.
std::array<QString, 64> floorNamesOf(const ControllerFloors& floors);
