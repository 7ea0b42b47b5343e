#pragma once
// The sub-page "功能设置": card types of function card 1, the function lock and the clear card.
// The card buttons are laid out here; the card commands connect to them.

#include "app/TabContext.h"

#include <QWidget>

struct LocalSettings;
class QCheckBox;

class FunctionSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit FunctionSettingsPage(const TabContext& context, QWidget* parent = nullptr);

    void showSettings(const LocalSettings& settings);

private:
    QWidget* buildCardTypeGroup();
    QWidget* buildClearGroup();

    TabContext m_context;
    QCheckBox* m_propertyCpu = nullptr; // sx1
    QCheckBox* m_ownerDynamic = nullptr; // sx2
};
