#include "registers/CardLookups.h"

#include "registers/ElevatorRegister.h"
#include "registers/OwnerRegister.h"

ReadLookups CardLookups::readLookups(QStringList* errors)
{
    // Each lookup starts from an empty record, so that nothing of an earlier answer shows.
    auto answer = [errors](auto load, int number, auto* row) {
        QString error;
        *row = {};
        const bool found = load(number, *row, &error);
        if (errors && !error.isEmpty())
            *errors << error;
        return found;
    };
    ReadLookups lookups;
    lookups.owner
        = [answer](int number, Owner* row) { return answer(&OwnerRegister::LoadOwner, number, row); };
    lookups.elevator = [answer](int number, Elevator* row) {
        return answer(&ElevatorRegister::LoadElevator, number, row);
    };
    return lookups;
}
