#pragma once
// The main tab "物业卡": the property card list with search and the property card commands.

#include "app/TabContext.h"

#include <QWidget>

class QTreeView;

class PropertyTab : public QWidget {
    Q_OBJECT

public:
    explicit PropertyTab(const TabContext& context, QWidget* parent = nullptr);

    // Entering the tab. Sorting the list by number comes with the property card register;
    // for now the selection is cleared.
    void tabEntered();

private:
    TabContext m_context;
    QTreeView* m_cards = nullptr; // wuyelv
};
