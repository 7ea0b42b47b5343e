#pragma once
// The sub-page "出厂设置": card types and protocols, sectors and sector key, community
// number, blacklist kind and switches, firmware presets and the setting cards made of them:
// function card and lock, sector setting and lock, factory setting.

#include "app/TabContext.h"
#include "cards/SectorCards.h"

#include <QWidget>

struct LocalSettings;
class QCheckBox;
class QComboBox;
class QLineEdit;

class FactorySettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit FactorySettingsPage(const TabContext& context, QWidget* parent = nullptr);

    void showSettings(const LocalSettings& settings);

    void saveCommunityNumber(); // save the community number
    void incrementCommunityNumber(); // community number + 1
    void decrementCommunityNumber(); // community number - 1
    void saveAutoChangeCardKey(bool checked);
    void saveAutoTopUp(bool checked);
    // Sets the controls to the values of a controller firmware range; saves nothing.
    void applyPreset(int preset);

    void makeFunctionCard(); // "功能设置"
    void makeFunctionLockCard(); // "功能锁定"
    void makeSectorSettingCard(); // "扇区设置"
    void makeSectorLockCard(); // "扇区锁定"
    void makeFactorySettingCard(); // "出厂设置"

    // The controls whose typed state the other tabs' commands follow before it is saved.
    QLineEdit* communityEdit() const { return m_community; }
    QCheckBox* autoChangeKeysBox() const { return m_autoCardKey; }
    QCheckBox* autoTopUpBox() const { return m_autoTopUp; }

private:
    QWidget* buildFunctionGroup();
    QWidget* buildSectorGroup();
    QWidget* buildCommunityGroup();
    QWidget* buildOptionsGroup();
    QWidget* buildPresetGroup();
    QWidget* buildFactoryCardRow();
    void stepCommunityNumber(int step);
    FunctionChoices functionChoices() const;
    SectorKeyInput sectorKeyInput() const;

    TabContext m_context;
    QComboBox* m_ownerType = nullptr; // spSkinComboBox4
    QComboBox* m_propertyType = nullptr; // spSkinComboBox5
    QComboBox* m_protocol1 = nullptr; // spSkinComboBox3
    QComboBox* m_protocol2 = nullptr; // spSkinComboBox2
    QList<QLineEdit*> m_sectors; // spSkinEdit1, 6, 9, 10, 11
    QComboBox* m_keyType = nullptr; // spSkinComboBox6
    QLineEdit* m_key = nullptr; // spSkinEdit12
    QLineEdit* m_community = nullptr; // spSkinEdit13
    QComboBox* m_blacklistKind = nullptr; // spSkinComboBox7
    QCheckBox* m_usageLog = nullptr; // spSkinCheckRadioBox3
    QCheckBox* m_autoTopUp = nullptr; // spSkinCheckRadioBox10
    QCheckBox* m_autoCardKey = nullptr; // spSkinCheckBox2
    QCheckBox* m_clearUsageLog = nullptr; // spSkinCheckRadioBox4
    QCheckBox* m_clearBlacklist = nullptr; // spSkinCheckRadioBox5
    QCheckBox* m_clearControlStates = nullptr; // spSkinCheckRadioBox6
};
