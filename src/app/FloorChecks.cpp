#include "app/FloorChecks.h"

#include "registers/ElevatorRegister.h"

#include <QCheckBox>
#include <QListWidget>

namespace FloorChecks {

void fill(QListWidget* list, const FloorTable& table, const QList<int>& checked)
{
    list->clear();
    const QStringList items = ElevatorRegister::floorListItems(table);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items.at(i), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(i) ? Qt::Checked : Qt::Unchecked);
    }
}

QList<int> checked(const QListWidget* list)
{
    QList<int> entries;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            entries << i;
    return entries;
}

void connectSelectAll(QCheckBox* selectAll, QListWidget* list)
{
    QObject::connect(selectAll, &QCheckBox::clicked, list, [list](bool on) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
}

} // namespace FloorChecks
