#pragma once
// The program-wide shared state, owned by the application and handed to the tabs and dialogs
// that use it.

#include "cards/Records.h"

struct Session {
    QString loginUser;
    QString loginRights; // "1" administrator, "0" operator

    Elevator currentElevator; // the current elevator
    Owner currentOwner; // the current owner record
    PropertyCard currentPropertyCard; // the current property card record

    // The one list-sort direction flag: descending when the program starts, flipped after every
    // sort, set to ascending when the owner or property card tab is entered.
    bool sortAscending = false;

    bool databaseChecked = false; // the file's check ran at the program's start

    bool isAdmin() const { return loginRights != QLatin1String("0"); }
};
