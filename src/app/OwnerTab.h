#pragma once
// The main tab "用户卡": the owner list with search, the owner's elevators, floors and cards,
// and the owner commands.

#include "app/TabContext.h"

#include <QWidget>

class QListWidget;
class QTreeView;
class QTreeWidget;

class OwnerTab : public QWidget {
    Q_OBJECT

public:
    explicit OwnerTab(const TabContext& context, QWidget* parent = nullptr);

    // Entering the tab: no owner selected, no details shown, sorting starts ascending.
    void tabEntered();

private:
    QWidget* buildListPanel();
    QWidget* buildDetailPanel();

    TabContext m_context;
    QTreeView* m_owners = nullptr; // spSkinListViewYZ
    QTreeWidget* m_elevators = nullptr; // yzkzqinfo
    QListWidget* m_floors = nullptr; // lclb
};
