#pragma once
// The main tab "读卡信息": read a card into the text box, read a record card into the usage
// record list, wipe a card.

#include "app/TabContext.h"

#include <QWidget>

class QComboBox;

class ReadCardTab : public QWidget {
    Q_OBJECT

public:
    explicit ReadCardTab(const TabContext& context, QWidget* parent = nullptr);

    // The hidden elevator chooser, refilled with the elevator list.
    void setElevatorNames(const QStringList& names);

    void wipeCard(); // "数据清除"

private:
    QWidget* buildCardGroup();
    QWidget* buildRecordGroup();

    TabContext m_context;
    QComboBox* m_elevatorChooser = nullptr; // spSkinComboBox11
};
