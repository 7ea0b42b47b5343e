#pragma once
// Record cards as the controllers leave them, for tests and benchmarks: the ride records in
// sectors 3 to 96 under the card's own key (the key derived from its UID).

#include "SimCard.h"

#include <QByteArray>

// One ride record of 5 bytes: month index (1 = January 2017), minute of the month low byte
// first, card number high byte first.
QByteArray simRideRecord(int year, int month, int day, int hour, int minute, int cardNumber);

// A card of kind 1 whose sectors 3 to 96 carry the area (cut or padded with 00 to 94 x 48
// bytes) under the card's own key; the other sectors are blank.
SimCard simRecordCard(const std::array<quint8, 4>& uid, const QByteArray& area);
