#pragma once
// The function and lock cards: function card 1 (type 09), function card (0B), clear card
// (08), number lock (0C), function lock (0D), time card (0A) and the data wipe.

#include "cards/Records.h"

#include <QDateTime>
#include <array>

// The item indexes of the four choosers shared by the function card and the factory setting
// card; -1 when nothing is chosen.
struct FunctionChoices {
    int ownerCardType = -1; // owner card type (用户卡类型)
    int propertyCardType = -1; // property card type (物业卡类型)
    int rs485Protocol1 = -1; // first serial protocol (4851协议)
    int rs485Protocol2 = -1; // second serial protocol (4852协议)
};

// Block 0 bytes 5 to 10 of the function and factory setting cards: the four indexes, "00" and
// their check byte. Fails (message naming the chooser) when a chooser has nothing chosen.
class CardFields;
QString FunctionBytes(CardFields& fields, const FunctionChoices& choices);

// propertyCpuCard "物业使用CPU卡", ownerDynamicCode "业主使用动态码".
bool BuildFunctionCard1(const LocalSettings& settings, bool propertyCpuCard, bool ownerDynamicCode,
    CardImage& image, QString* error = nullptr);
bool BuildFunctionCard(const LocalSettings& settings, const FunctionChoices& choices, CardImage& image,
    QString* error = nullptr);
// clearItems are the six items of the panel "功能项", in the panel's order.
bool BuildClearCard(const LocalSettings& settings, const std::array<bool, 6>& clearItems, CardImage& image,
    QString* error = nullptr);
bool BuildNumberLockCard(const LocalSettings& settings, CardImage& image, QString* error = nullptr);
bool BuildFunctionLockCard(const LocalSettings& settings, CardImage& image, QString* error = nullptr);
// The clock at the moment of making is the input now; seconds are not carried.
bool BuildTimeCard(
    const LocalSettings& settings, const QDateTime& now, CardImage& image, QString* error = nullptr);
// Blocks 0 to 11 all unused; no community number, no type.
CardImage BuildDataWipeImage();

// The builders return false with a message naming the field (the community number, a chooser
// with nothing chosen, an invalid clock); image is then unchanged.
