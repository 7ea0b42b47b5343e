#pragma once
// "制卡" of the owner tab and of the owner dialog: the owner card made through the card road,
// with the question for a cancelled owner, the progress bar and the result in a box.

#include "app/TabContext.h"
#include "registers/CardRoad.h"

class QWidget;

namespace OwnerCardCommand {

// Makes the card of the owner (the current owner record) for the logged-in operator.
CardRoadOutcome run(const TabContext& context, QWidget* parent, const Owner& owner);

} // namespace OwnerCardCommand
