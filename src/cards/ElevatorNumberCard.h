#pragma once
// The elevator number card (type 01): the controller's number, timings, floor layout and,
// when asked, its clock.

#include "cards/Records.h"

// Blocks 0 to 11 from the elevator record and the community number of the settings. The
// clock bytes are filled only when both the clock date and time are set. Returns false with a
// message naming the field when a number (also a piece of the custom floor order), the date
// or the time does not convert; image is then unchanged.
bool BuildElevatorNoCard(
    const LocalSettings& settings, const Elevator& elevator, CardImage& image, QString* error = nullptr);
