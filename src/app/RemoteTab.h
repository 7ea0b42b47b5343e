#pragma once
// The main tab "远程管理": floor choice and the LAN bus commands to one controller.

#include "app/TabContext.h"

#include <QWidget>

class RemoteTab : public QWidget {
    Q_OBJECT

public:
    explicit RemoteTab(const TabContext& context, QWidget* parent = nullptr);

    // Entering the tab refills the floor list of the chosen elevator.
    void tabEntered();

private:
    // The floor list is built from the elevator register; until it is wired here it stays as
    // it is.
    void refillFloorList();

    TabContext m_context;
};
