#pragma once
// The dialog "物业密码设置": the ten call-elevator passwords of the property staff (the last two
// kept but not shown) and the card that carries them to the controllers.

#include "app/TabContext.h"

#include <QDialog>
#include <array>

class QLineEdit;

class CallPasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit CallPasswordDialog(const TabContext& context, QWidget* parent = nullptr);

    void prepareToShow(); // the passwords as the config row holds them
    // "制卡": stores the ten passwords (hidden ones included), then makes the password card;
    // the passwords stay stored when the card cannot be written.
    void makePasswordCard();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TabContext m_context;
    std::array<QLineEdit*, 10> m_passwords {}; // spSkinPasswordEdit1 .. spSkinPasswordEdit10
};
