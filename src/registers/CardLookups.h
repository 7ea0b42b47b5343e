#pragma once
// The rows the read-card decoders look up, read from the card database.

#include "reading/ReadLookups.h"

#include <QStringList>

namespace CardLookups {

// Lookups answered by the owner and elevator registers from the open database; each database
// error is appended to *errors and answers "no row".
ReadLookups readLookups(QStringList* errors = nullptr);

} // namespace CardLookups
