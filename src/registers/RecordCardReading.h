#pragma once
// Reading the ride records a controller stored on a record card: sectors 3 to 96, read with
// the card's own key (derived from its UID), concatenated into the record area that
// parseRecordArea turns into rows.

#include "issuer/CardTransactions.h"

#include <QByteArray>

// Reads the record area of the card on the reader into *area (4512 bytes on success, empty
// otherwise). Returns the CardResult: Success; PortNotOpened; NoCard; SectorFailed at the first
// sector that cannot be read (no later sector is tried); Busy with *error. Appends to *lines
// what the read-card box shows on the way: "串口<port>:打开成功" or ":打开失败" followed by the
// system's reason, and "未找到卡".
// progress moves 10 after the port opened, sector + 3 before each sector, 100 at the end.
// *uid receives the card's UID once it is found, so that its rides can be kept with the
// elevator the card was collected from.
int ReadRecordCard(const LocalSettings& settings, QByteArray* area, const CardProgress& progress = {},
    QStringList* lines = nullptr, QString* error = nullptr, CardUid* uid = nullptr);

// The UID as kept with a record card's elevator: eight hex digits, upper case.
QString recordCardUidText(const CardUid& uid);
