#pragma once
// The main tab "电梯编号": the elevator list with search, add, edit, delete and the elevator
// setting cards.

#include "app/TabContext.h"

#include <QWidget>

class ElevatorTab : public QWidget {
    Q_OBJECT

public:
    explicit ElevatorTab(const TabContext& context, QWidget* parent = nullptr);

private:
    QWidget* buildSearchBar();
    QWidget* buildButtons();

    TabContext m_context;
};
