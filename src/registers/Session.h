#pragma once
// The program-wide shared state, owned by the application and handed to the tabs and dialogs
// that use it.

#include "cards/Records.h"

struct Session
{
    QString loginUser;
    QString loginRights; // "1" administrator, "0" operator

    DeviceType CurDevice; // the current elevator
    UserType CurUser;     // the current owner record
    AdminType CurAdmin;   // the current property card record

    bool sortAscending = true; // the one list-sort direction flag, flipped after every sort

    bool isAdmin() const { return loginRights != QLatin1String("0"); }
};
