#pragma once
// Small builders for the controls of the windows: each control gets its design name as
// objectName, so that people and tests find it by that name.

#include <QStringList>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace Controls {

QPushButton* button(QWidget* parent, const QString& name, const QString& caption);
QLabel* label(QWidget* parent, const QString& text, const QString& name = QString());
QLineEdit* edit(QWidget* parent, const QString& name, const QString& text = QString());
QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, bool checked = false);
QRadioButton* radio(QWidget* parent, const QString& name, const QString& caption, bool checked = false);
// A drop-down list of fixed items with the given item chosen (-1: none).
QComboBox* chooser(QWidget* parent, const QString& name, const QStringList& items, int current = 0);
QDateEdit* dateEdit(QWidget* parent, const QString& name);
QGroupBox* group(QWidget* parent, const QString& title, const QString& name = QString());
// A read-only list in report style with whole-row selection.
QTreeWidget* reportList(QWidget* parent, const QString& name, const QStringList& headers);
// The same for lists that grow large: a view over a model that carries the column heads.
QTreeView* reportView(QWidget* parent, const QString& name, const QStringList& headers);
QStandardItemModel* reportModel(QTreeView* view);
// Widens a column of a report view to show a date and time "yyyy-MM-dd HH:mm:ss" whole.
void fitDateTimeColumn(QTreeView* view, int column);
// A list of floor names with a tick box each.
QListWidget* checkList(QWidget* parent, const QString& name);
// The group "楼层1-40选择" holding a floor check list of that name.
struct FloorGroup {
    QGroupBox* box;
    QListWidget* list;
};
FloorGroup floorGroup(QWidget* parent, const QString& listName);

// A row holding the widgets in order at its right end.
QHBoxLayout* rightAligned(std::initializer_list<QWidget*> widgets);

// The buttons "保存", "制卡" and "取消" of a record dialog, in that order at the right end of row.
struct RecordButtons {
    QPushButton* save;
    QPushButton* card;
    QPushButton* cancel;
    QHBoxLayout* row;
};
RecordButtons recordButtons(
    QWidget* parent, const QString& saveName, const QString& cardName, const QString& cancelName);

} // namespace Controls
