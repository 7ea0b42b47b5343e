#pragma once
// The card-change cards (owner card change, type 18; property card change, 19) and the
// usage-record cards (record transfer, 20; simplified record clear, 21).

#include "cards/Records.h"

// The controls of the panel "用户卡加密设置".
struct OwnerCardChangeInput {
    QString oldCheckWord; // old encryption word (旧加密字), decimal
    QString newCheckWord; // new encryption word (新加密字), decimal
    QString transitionDate; // transition date (过渡日期), "yyyy-MM-dd"
    QString dateLimit; // date limit (日期上限), "yyyy-MM-dd"
    bool unlimitedAfterTransition = false; // "过渡后允许不限制日期"
};

bool BuildOwnerCardChangeCard(const LocalSettings& settings, const OwnerCardChangeInput& input,
    CardImage& image, QString* error = nullptr);
// encryptionByte is the 加密字节 edit, unlimited the box "允许物业不限制日期".
bool BuildPropertyCardChangeCard(const LocalSettings& settings, const QString& encryptionByte, bool unlimited,
    CardImage& image, QString* error = nullptr);
// number is the controller number typed above the button.
bool BuildRecordTransferCard(
    const LocalSettings& settings, const QString& number, CardImage& image, QString* error = nullptr);
bool BuildRecordClearCard(const LocalSettings& settings, CardImage& image, QString* error = nullptr);

// The builders return false with a message naming the field when a required edit is empty or
// a number or date does not convert; image is then unchanged.
