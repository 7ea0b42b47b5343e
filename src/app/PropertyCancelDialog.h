#pragma once
// The dialog "物业卡": cancels lost property cards and restores found ones. The left list holds
// the active cards, the right list the cancelled ones; "制卡" writes the cancel card of the
// right list and, once it is written, stores both lists' flags.

#include "app/TabContext.h"

#include <QDialog>

class QTreeWidget;

class PropertyCancelDialog : public QDialog {
    Q_OBJECT

public:
    explicit PropertyCancelDialog(const TabContext& context, QWidget* parent = nullptr);

    // Both lists from the register: cancelled cards to the right, every other card to the left.
    void prepareToShow();
    void cancelTicked(); // "注销>>"
    void restoreTicked(); // "<<恢复"
    void makeCancelCard(); // "制卡"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* m_active = nullptr; // videodevinfolist
    QTreeWidget* m_cancelled = nullptr; // yzxwycardlv
    TabContext m_context;
};
