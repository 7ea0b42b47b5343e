#pragma once
// The sector setting card (type 10), the sector lock card (11) and the factory setting card
// (13), which tell the controllers where cards keep their data and with which key.

#include "cards/FunctionCards.h"

// The default card key, 12 hex digits.
inline const QString kDefaultCardKey = QStringLiteral("703815703815");

// The six key bytes as 12 hex digits: the key edit when it holds exactly 12 characters (a
// character that is not a hex digit counts 0), else the default card key.
QString SectorKeyBytes(const QString& keyEdit);
// The card key the config row keeps after a sector or factory setting card: empty for key
// type 0 ("一卡一密"), else the key edit, or the default key when the edit is empty.
QString SectorKeyToStore(int keyType, const QString& keyEdit);

// Where cards keep their data and with which key.
struct SectorKeyInput {
    std::array<std::optional<int>, 5> sectors; // the five card sectors S1 to S5, one byte each
    int keyType = -1; // key type: 0 "一卡一密", 1 "固定密码"; -1 none chosen
    QString keyText; // fixed key text
};

// Blocks 0 to 11 of the sector setting card; the community number is the settings'.
bool BuildSectorSettingCard(
    const LocalSettings& settings, const SectorKeyInput& input, CardImage& image, QString* error = nullptr);
bool BuildSectorLockCard(const LocalSettings& settings, CardImage& image, QString* error = nullptr);

// What the factory setting card carries.
struct FactorySettingInput {
    std::optional<int> communityNumber; // community number of the card, two bytes
    FunctionChoices choices;
    int blacklistKind = -1; // blacklist kind; -1 none chosen (written as 0)
    SectorKeyInput sectorKey; // a key type of -1 is written as 0
    bool usageLog = false; // "使用记录开"
    bool clearUsageLog = false; // "清除使用记录"
    bool clearBlacklist = false; // "清除黑名单"
    bool clearControlStates = false; // "清除所有管控状态"
};

bool BuildFactorySettingCard(const FactorySettingInput& input, CardImage& image, QString* error = nullptr);

// The builders return false with a message naming the field when the community number or a
// sector is missing or does not fit or a needed chooser has nothing chosen; image is then
// unchanged.
