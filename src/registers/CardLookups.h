#pragma once
// The rows the read-card decoders look up, read from the card database.

#include "cards/Records.h"
#include "reading/ReadLookups.h"

#include <QStringList>

namespace CardLookups {

// The UserIcinfo row of an owner card number (卡号). Returns false when there is none, and
// false with *error on a database error.
bool findOwner(const QString& cardNo, ReadOwnerRow* row, QString* error = nullptr);
// The elevator of this number, as the elevator register loads it. Returns false when there is
// none, and false with *error on a database error.
bool findElevator(int number, Elevator* row, QString* error = nullptr);

// Lookups answered from the open database; each database error is appended to *errors and
// answers "no row".
ReadLookups readLookups(QStringList* errors = nullptr);

} // namespace CardLookups
