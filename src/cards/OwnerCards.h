#pragma once
// The owner card (type 02) and the owner blacklist card (type 06).

#include "cards/Records.h"

#include <QVector>
#include <array>

// Blocks 0 to 13 of the owner card of the owner record; block 13 is the eight storage-address
// texts of slots 1 to 8 as given (the issuing routine finds them, "FFFF" for a slot without a
// controller), blocks 12 and 14 as the write transaction expects them. Returns false with a
// message naming the field when a number, date or time text does not convert; image is then
// unchanged.
bool BuildOwnerCardImage(const LocalSettings& settings, const Owner& owner,
    const std::array<QString, 8>& storageAddresses, CardImage& image, QString* error = nullptr);

// Blocks 0 to 11 of the owner blacklist card for the chosen controller number
// and the owner numbers of the blacklist in list order: at most 88 are
// carried; an empty list leaves blocks 1 to 11 empty. Returns false with a message naming
// the field on a number that does not fit in two bytes.
bool BuildOwnerBlacklistImage(const LocalSettings& settings, const std::optional<int>& elevatorNumber,
    const QVector<int>& ownerNumbers, CardImage& image, QString* error = nullptr);
