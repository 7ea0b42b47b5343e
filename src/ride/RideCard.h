#pragma once
// A typed view of an owner card (type 02) or property card (type 03) as a controller reads it:
// the bytes of the card image turned into numbers, dates and times once, so that the ride
// rule reasons about values and never about hex digits. The image is the one read back from
// the card (community number low byte first, check bytes in place).

#include "cards/Records.h"

#include <QDate>
#include <QTime>

#include <array>
#include <optional>

enum class RideCardKind { Owner, Property, Other };

// The daily window of an owner card, to the minute; both ends are inside it.
struct RideWindow {
    QTime start;
    QTime end;
};

struct RideCard {
    static constexpr int kSlots = 8;

    RideCardKind kind = RideCardKind::Other;
    quint8 typeCode = 0;
    int community = 0;
    int number = 0; // owner number or property card number
    std::array<std::optional<int>, kSlots> controllers; // controller number of each slot (owner card)
    std::array<quint64, kSlots> floors {}; // bit p-1: floor position p opens (owner card)
    std::optional<int> ridesLeft; // none: no count limit (FB FB)
    std::optional<QDate> validUntil; // none: no date limit (FB FB FB); the last day it is valid
    bool dateReadable = true; // false when the date bytes are no calendar day
    quint8 weekdays = 0; // bit 0 Monday ... bit 6 Sunday; 0: no weekday limit
    std::optional<RideWindow> window; // none: no daily window (all four time bytes 00)
    bool checksHold = true; // the header check bytes agree with the count and date bytes
};

RideCard readRideCard(const CardImage& image);

// Blocks 0 and 1 of an owner card with another count of rides left, the check byte of block 0
// that guards the count made anew: what a controller writes back when it counts a ride down
// (block 2 is a copy of block 1).
struct CountBlocks {
    QString block0;
    QString block1;
};
CountBlocks withRidesLeft(const CardImage& image, int ridesLeft);
