#pragma once
// The rows the read-card decoders look up, handed in by the caller so that the decoders stay
// pure: the window and the command-line tool answer them from the database, tests from tables.

#include "cards/Records.h"

#include <functional>

struct ReadLookups {
    // Owner number -> true with *row filled when the owner exists; the decoders use name, phone,
    // address, limits.active, createdDate and createdTime.
    std::function<bool(int number, Owner* row)> owner;
    // Elevator number -> true with *row filled when the elevator exists; the decoders use name,
    // basements, topFloor and floorOrder.
    std::function<bool(int number, Elevator* row)> elevator;
};
