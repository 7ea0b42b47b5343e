#pragma once
// The dialog "制作电梯编号卡": makes the elevator number card of the current elevator, with
// the controller's clock set when "校准时钟" is ticked.

#include "app/TabContext.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QTimeEdit;

class NumberCardDialog : public QDialog {
    Q_OBJECT

public:
    explicit NumberCardDialog(const TabContext& context, QWidget* parent = nullptr);

    // The clock edits take the computer's date and time; "校准时钟" starts unticked.
    void prepareToShow();
    void confirm(); // "确定": make the card
    void cancel(); // "取消"

protected:
    void showEvent(QShowEvent* event) override;

private:
    TabContext m_context;
    QGroupBox* m_setClock = nullptr; // spSkinGroupBox1
    QDateEdit* m_date = nullptr; // spSkinDateEdit1
    QTimeEdit* m_time = nullptr; // spSkinTimeEdit1
    QPushButton* m_ok = nullptr; // spSkinButton1
};
