/*
 * Builds the standard widgets of the windows. Each widget is created with a parent, so Qt's object
 * tree owns it, is named with setObjectName, and is set up the same way for every caller. The
 * report builders make read-only lists with single-row selection, whose clickable column heads
 * emit sectionClicked for sorting. reportView also creates its model, which reportModel fetches
 * back. floorGroup and recordButtons combine the smaller builders into ready-made blocks.
 */
#include "app/Controls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Controls {

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Without this, a button in a dialog becomes the default while it has focus, and Enter presses
    // it. Dialogs that want a default button set one explicitly, as the elevator dialog does for
    // its save button.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, const QString& name)
{
    auto* l = new QLabel(text, parent);
    // An empty name leaves the objectName unset, so such a label cannot be found by name.
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QLineEdit* edit(QWidget* parent, const QString& name, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, bool checked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

QRadioButton* radio(QWidget* parent, const QString& name, const QString& caption, bool checked)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    r->setChecked(checked);
    return r;
}

QComboBox* chooser(QWidget* parent, const QString& name, const QStringList& items, int current)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    // This runs after addItems, so the index refers to the filled list; -1 chooses nothing.
    c->setCurrentIndex(current);
    return c;
}

QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    // The display format matches the "yyyy-MM-dd" form that dateFromText reads.
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QGroupBox* group(QWidget* parent, const QString& title, const QString& name)
{
    auto* g = new QGroupBox(title, parent);
    if (!name.isEmpty())
        g->setObjectName(name);
    return g;
}

QTreeWidget* reportList(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    // The column count follows the number of headers, so hidden columns need a header entry too,
    // even an empty one.
    t->setColumnCount(int(headers.size()));
    t->setHeaderLabels(headers);
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clickable heads emit sectionClicked, which the tabs connect to their sorting.
    t->header()->setSectionsClickable(true);
    return t;
}

QTreeView* reportView(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* v = new QTreeView(parent);
    v->setObjectName(name);
    // The model is parented to the view, so it is deleted with it. It starts with no rows and one
    // column per header.
    auto* model = new QStandardItemModel(0, int(headers.size()), v);
    model->setHorizontalHeaderLabels(headers);
    v->setModel(model);
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->header()->setSectionsClickable(true);
    return v;
}

QStandardItemModel* reportModel(QTreeView* view)
{
    // Returns null when the view's model has been replaced by one that is not a
    // QStandardItemModel.
    return qobject_cast<QStandardItemModel*>(view->model());
}

void fitDateTimeColumn(QTreeView* view, int column)
{
    // The cell's text with the margins the item delegate puts around it, and a character to
    // spare; never narrower than the column head needs.
    const QFontMetrics metrics = view->fontMetrics();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int text = metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00"));
    const int width = text + 2 * margin + metrics.averageCharWidth();
    view->setColumnWidth(column, qMax(width, view->header()->sectionSizeHint(column)));
}

QListWidget* checkList(QWidget* parent, const QString& name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

FloorGroup floorGroup(QWidget* parent, const QString& listName)
{
    QGroupBox* box = group(parent, QStringLiteral("楼层1-40选择"));
    auto* layout = new QVBoxLayout(box);
    QListWidget* list = checkList(box, listName);
    // Left-to-right flow with wrapping lays the floors out in rows, and Adjust rewraps them
    // whenever the list is resized.
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    layout->addWidget(list);
    return { box, list };
}

QHBoxLayout* rightAligned(std::initializer_list<QWidget*> widgets)
{
    // The layout has no parent; it belongs to whatever layout the caller adds it to.
    auto* row = new QHBoxLayout;
    // The stretch before the widgets takes up the free space, which pushes them to the right end.
    row->addStretch(1);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return row;
}

RecordButtons recordButtons(
    QWidget* parent, const QString& saveName, const QString& cardName, const QString& cancelName)
{
    RecordButtons buttons { button(parent, saveName, QStringLiteral("保存")),
        button(parent, cardName, QStringLiteral("制卡")), button(parent, cancelName, QStringLiteral("取消")),
        nullptr };
    // row stays null until the three buttons exist, because rightAligned needs them.
    buttons.row = rightAligned({ buttons.save, buttons.card, buttons.cancel });
    return buttons;
}

} // namespace Controls
