#include "app/FloorChecks.h"

#include "app/Controls.h"
#include "registers/ElevatorRegister.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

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
    // The box follows the list: rebuilt for another elevator, filled with a slot's floors, or
    // one floor ticked by hand. setChecked() does not emit clicked(), so nothing loops back.
    // The ticks are read from the model, which still answers while a list being destroyed
    // empties it.
    QAbstractItemModel* model = list->model();
    const auto follow = [selectAll, model] {
        const int rows = model->rowCount();
        bool all = rows > 0;
        for (int row = 0; all && row < rows; ++row)
            all = model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        selectAll->setChecked(all);
    };
    QObject::connect(model, &QAbstractItemModel::dataChanged, selectAll, follow);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, selectAll, follow);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, selectAll, follow);
    QObject::connect(model, &QAbstractItemModel::modelReset, selectAll, follow);
}

Picker picker(QWidget* dialog, const QString& acceptCaption)
{
    Picker p {};
    p.floors = Controls::checkList(dialog, QStringLiteral("lc"));
    p.selectAll = Controls::checkBox(dialog, QStringLiteral("spSkinCheckBox1"), QStringLiteral("全选"));
    connectSelectAll(p.selectAll, p.floors);
    p.room = Controls::edit(dialog, QStringLiteral("spSkinEdit1"));
    p.room->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), p.room));
    p.room->setMaxLength(5);
    p.accept = Controls::button(dialog, QStringLiteral("spSkinButton1"), acceptCaption);
    p.cancel = Controls::button(dialog, QStringLiteral("spSkinButton2"), QStringLiteral("取消"));
    p.row = new QHBoxLayout;
    p.row->addWidget(p.selectAll);
    p.row->addWidget(Controls::label(dialog, QStringLiteral("门牌号：")));
    p.row->addWidget(p.room);
    p.row->addStretch(1);
    p.row->addWidget(p.accept);
    p.row->addWidget(p.cancel);
    return p;
}

} // namespace FloorChecks
