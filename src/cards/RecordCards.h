#pragma once
// The card-change cards (owner card change, type 18; property card change, 19) and the
// usage-record cards (record transfer, 20; simplified record clear, 21).

#include "cards/Records.h"

// What the owner card change card carries: the owner cards' encryption words change from the
// old to the new one, with the dates that bound the change.
struct OwnerCardChangeInput {
    std::optional<int> oldCheckWord; // old encryption word (旧加密字), one byte
    std::optional<int> newCheckWord; // new encryption word (新加密字), one byte
    QDate transitionDate; // transition date (过渡日期)
    QDate dateLimit; // date limit (日期上限)
    bool unlimitedAfterTransition = false; // "过渡后允许不限制日期"
};

bool BuildOwnerCardChangeCard(const LocalSettings& settings, const OwnerCardChangeInput& input,
    CardImage& image, QString* error = nullptr);
// encryptionByte is the property cards' new encryption byte (加密字节), unlimited "允许物业不限制日期".
bool BuildPropertyCardChangeCard(const LocalSettings& settings, const std::optional<int>& encryptionByte,
    bool unlimited, CardImage& image, QString* error = nullptr);
// number is the controller number (转存卡数值), one byte.
bool BuildRecordTransferCard(const LocalSettings& settings, const std::optional<int>& number,
    CardImage& image, QString* error = nullptr);
bool BuildRecordClearCard(const LocalSettings& settings, CardImage& image, QString* error = nullptr);

// The builders return false with a message naming the field when a number is missing or does not
// fit its byte or a date is not valid; image is then unchanged.
