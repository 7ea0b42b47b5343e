#pragma once
// The elevator choosers of the other tabs and the floor lists built for the chosen elevator.

#include "cards/FloorTable.h"

#include <QStringList>

class QComboBox;
class QListWidget;

namespace ElevatorChoice {

// The first item of the floor control choosers; a name no elevator has.
QString allElevators();

// Refills a chooser with the elevator names ("所有电梯" first when allFirst) and chooses item
// 0. Emits no change signal: the caller refills what depends on the chooser.
void fillChooser(QComboBox* chooser, const QStringList& names, bool allFirst);

// Rebuilds the floor list for the elevator named: one unticked entry per floor ("1层", ...,
// "-1层", ...). Returns the floor table the list was built from: item i of the list stands
// for floor position FloorPos[i].
FloorTable refillFloorList(QListWidget* list, const QString& elevatorName);

} // namespace ElevatorChoice
