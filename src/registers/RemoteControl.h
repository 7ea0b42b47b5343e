#pragma once
// The remote commands to one elevator controller over the LAN bus: open floors, put floors
// under card control, send the car to a floor, set the clock, clear the pushed owner updates.
// The window and the command line both come here; each command checks its input, makes one
// exchange and says what became of it.

#include "cards/Records.h"
#include "lanbus/LanBusLink.h"

#include <QList>
#include <QStringList>

namespace RemoteControl {

// What a command ended with: the message for the operator (caption "提示"), and whether the
// controller answered with its number.
struct Outcome {
    bool accepted = false;
    QString message;
};

// The first elevator of that name; false when there is none (the commands then do nothing),
// with *error on a database error.
bool elevatorNamed(const QString& name, Elevator& elevator, QString* error = nullptr);

// The community number for a frame: the decimal 小区号 text, 0 to 65535. False with the message.
bool communityNumber(const QString& text, quint16* number, QString* error);

// The floor positions (1-64) of the named floors ("3", "-2") in the elevator's floor list.
// False with the message naming the first floor the elevator does not have.
bool floorPositions(
    const Elevator& elevator, const QStringList& floorNames, QList<int>* positions, QString* error);

// Sends the car to the one ticked floor (by its name). Two or more floors, none, a floor whose
// name is not a number, or a floor the elevator does not have are refused before anything is
// sent.
Outcome floorAction(const QString& community, const Elevator& elevator, const QStringList& tickedFloors,
    LanBusLink& link = LanBusLink::shared());
// Opens the ticked floors (none ticked opens nothing).
Outcome floorOpen(const QString& community, const Elevator& elevator, const QList<int>& tickedPositions,
    LanBusLink& link = LanBusLink::shared());
// Puts every floor that is not ticked under card control; publicFloorOpen keeps the public
// floor open.
Outcome controlState(const QString& community, const Elevator& elevator, const QList<int>& tickedPositions,
    bool publicFloorOpen, LanBusLink& link = LanBusLink::shared());
// Sets the controller's clock to the computer's.
Outcome setTime(const QString& community, const Elevator& elevator, LanBusLink& link = LanBusLink::shared());
// Clears the owner updates pushed to the controller.
Outcome clearRecharge(
    const QString& community, const Elevator& elevator, LanBusLink& link = LanBusLink::shared());

// Points the link at the network module's address ("HOST" or "HOST:PORT"). An address the
// stored LAN bus address could not hold (empty, "256.1.1.1") is refused with the rule's message
// and the link is left as it was, so that nothing is sent to it.
bool useAddress(const QString& address, LanBusLink& link, QString* error);

// Stores the server link's address ("HOST" or "HOST:PORT"; empty: no server link) in the
// settings. False with the message for a malformed address or a database error.
bool saveServerAddress(const QString& address, QString* error);

} // namespace RemoteControl
