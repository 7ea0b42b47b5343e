#pragma once
// The floor control cards: immediate control (type 04), timed control (05), switch (12) and
// control-disable (17). The floor bits are the 80 characters of ControlFloorBits
// (cards/FloorTable.h): "1" controlled, "0" open, first character floor position 1.

#include "cards/Records.h"

#include <array>

// Blocks 0 to 11 of the immediate control card; mainFloor is the "公共层" box.
bool BuildImmediateControlCard(const LocalSettings& settings, bool mainFloor, const QString& floorBits,
    CardImage& image, QString* error = nullptr);

// What the timed control card carries: the floors controlled on the days from start to end.
struct TimedControlInput {
    std::array<bool, 7> weekdays {}; // the days, item 0 "星期日", 1 "星期六", ... 6 "星期一"
    QTime start; // start time, to the minute
    QTime end; // end time, to the minute
    bool mainFloor = false; // "公共层"
    QString floorBits; // the controlled floors
};

// Blocks 0 to 11 of the timed control card.
bool BuildTimedControlCard(const LocalSettings& settings, const TimedControlInput& input, CardImage& image,
    QString* error = nullptr);

// Blocks 0 to 11 of the switch card (block 0 of 30 digits) and of the control-disable card.
bool BuildSwitchCard(const LocalSettings& settings, CardImage& image, QString* error = nullptr);
bool BuildControlDisableCard(const LocalSettings& settings, CardImage& image, QString* error = nullptr);

// All the builders above return false with a message naming the field when the community
// number, a time or the floor bits are not valid; image is then unchanged.
