#pragma once
// The main tab "楼层管控": the immediate and the timed floor control cards (sub-pages of
// spSkinPageControl1).

#include "app/TabContext.h"

#include <QWidget>

class QTabWidget;

class FloorControlTab : public QWidget {
    Q_OBJECT

public:
    enum SubPage { ImmediatePage = 0, TimedPage = 1 };

    explicit FloorControlTab(const TabContext& context, QWidget* parent = nullptr);

    // Entering the tab or switching sub-pages refills the floor list of the visible sub-page.
    void tabEntered();
    void spSkinPageControl1Change(int page);

private:
    QWidget* buildImmediatePage();
    QWidget* buildTimedPage();
    // The floor lists are built from the elevator register; until it is wired here they stay
    // as they are.
    void refillFloorList(int page);

    TabContext m_context;
    QTabWidget* m_subPages = nullptr; // spSkinPageControl1
};
