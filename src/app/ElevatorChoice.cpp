#include "app/ElevatorChoice.h"

#include "registers/ElevatorRegister.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace ElevatorChoice {

namespace {
    constexpr int kChooserNameLength = 20; // in widths of "x": ten Chinese characters
}

QString allElevators()
{
    return QStringLiteral("所有电梯");
}

void fillChooser(QComboBox* chooser, const QStringList& names, bool allFirst)
{
    const QSignalBlocker blocker(chooser);
    // A chooser of a few hundred elevators is as wide as a long name, not measured name by name.
    chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chooser->setMinimumContentsLength(kChooserNameLength);
    chooser->clear();
    if (allFirst)
        chooser->addItem(allElevators());
    chooser->addItems(names);
    chooser->setCurrentIndex(chooser->count() > 0 ? 0 : -1);
}

FloorTable refillFloorList(QListWidget* list, const QString& elevatorName)
{
    const FloorTable table = ElevatorRegister::floorTableForName(elevatorName);
    list->clear();
    for (const QString& text : ElevatorRegister::floorListItems(table)) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return table;
}

} // namespace ElevatorChoice
