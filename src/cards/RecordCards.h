#pragma once
// The card-change cards (owner card change, type 18; property card change, 19) and the
// usage-record cards (record transfer, 20; simplified record clear, 21).

#include "cards/Records.h"

// The controls of the panel "用户卡加密设置".
struct OwnerCardChangeInput {
    QString spSkinEdit14; // old encryption word (旧加密字), decimal
    QString spSkinEdit17; // new encryption word (新加密字), decimal
    QString spSkinDateEdit1; // transition date (过渡日期), "yyyy-MM-dd"
    QString spSkinDateEdit2; // date limit (日期上限), "yyyy-MM-dd"
    bool spSkinCheckRadioBox2 = false; // "过渡后允许不限制日期"
};

bool BuildOwnerCardChangeCard(const LocalSettings& settings, const OwnerCardChangeInput& input,
    CardImage& image, QString* error = nullptr);
// encryptionByte is `spSkinEdit18` (加密字节), unlimited `spSkinCheckRadioBox8` ("允许物业不限制日期").
bool BuildPropertyCardChangeCard(const LocalSettings& settings, const QString& encryptionByte, bool unlimited,
    CardImage& image, QString* error = nullptr);
// number is the edit `spSkinEdit19` above the button.
bool BuildRecordTransferCard(
    const LocalSettings& settings, const QString& number, CardImage& image, QString* error = nullptr);
bool BuildRecordClearCard(const LocalSettings& settings, CardImage& image, QString* error = nullptr);

// The builders return false with a message naming the field when a required edit is empty or
// a number or date does not convert; image is then unchanged.
