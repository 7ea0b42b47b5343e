#pragma once
// The sub-page "功能设置": card types of function card 1, the function lock and the clear card.

#include "app/TabContext.h"

#include <QWidget>

struct LocalSettings;
class QCheckBox;

class FunctionSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit FunctionSettingsPage(const TabContext& context, QWidget* parent = nullptr);

    void showSettings(const LocalSettings& settings);

    void makeFunctionCard1(); // "功能设置"
    void makeFunctionLockCard(); // "功能锁定"
    void makeClearCard(); // "制作清零卡"

private:
    QWidget* buildCardTypeGroup();
    QWidget* buildClearGroup();

    TabContext m_context;
    QCheckBox* m_propertyCpu = nullptr; // propertyCpuCard
    QCheckBox* m_ownerDynamic = nullptr; // ownerDynamicCode
    QList<QCheckBox*> m_clearItems; // Crb1 to Crb6
};
