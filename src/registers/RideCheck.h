#pragma once
// "验卡": what a card read back will do at an elevator of the register. The controller's state
// is what the cards made from this database have told it: the community number of the
// settings, the elevator's number and floor layout, the elevator's blacklist, the cancelled
// property cards and the property card type; the decision is the ride rule's.

#include "cards/Records.h"
#include "ride/RideRule.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

struct RideCheck {
    RideCard card;
    RideDecision decision;
    std::optional<QDateTime> nextRefusal; // an owner card allowed now: when time first refuses it
};

// The controller state of the elevator with that number. Returns false with a Chinese *error
// when the elevator is not in the register or the database cannot be read.
bool controllerStateOf(int elevatorNumber, ControllerState& state, QString* error = nullptr);

// The decision for the card image (as read back) at the elevator at the moment. Returns false
// with *error as controllerStateOf does.
bool checkRide(const CardImage& image, int elevatorNumber, const QDateTime& at, RideCheck& check,
    QString* error = nullptr);

// The moment format of "验卡" and check-ride: "yyyy-MM-dd HH:mm".
QString rideMomentFormat();

// The lines the read-card tab shows for a check: the decision, the floors or the reason, and for
// an owner card allowed now the next moment it would be refused.
QStringList rideCheckLines(const RideCheck& check);
