#pragma once
// The ride records a controller stores on a record card: the 48-byte data of sectors 3 to 96,
// concatenated, hold 902 records of 5 bytes from offset 0 (the last 2 bytes carry nothing).
// Record: byte 0 month index (1 = January 2017), bytes 1-2 minute of the month low byte first,
// bytes 3-4 card number high byte first. Reading the sectors through the card issuer is the
// caller's business; this is the parsing of the bytes read.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace UsageRecords {

constexpr int kFirstSector = 3;
constexpr int kLastSector = 96;
constexpr int kSectorBytes = 48;
constexpr int kAreaBytes = (kLastSector - kFirstSector + 1) * kSectorBytes; // 4512
constexpr int kRecordBytes = 5;
constexpr int kRecordCount = kAreaBytes / kRecordBytes; // 902

} // namespace UsageRecords

// One row of the record list (RecordListView); the other columns are empty for card records.
struct UsageRecord {
    QDateTime time; // the controller's clock to the minute, held as a clock reading (see DateTimeText.h)
    QString kind; // "物业卡乘梯" for card numbers 65000 and above, else "用户卡乘梯"
    int cardNumber = 0; // 1 to 65500
};

// The rows of a record area in record order. A record is skipped when its month index is 0,
// its minute bytes are both 00 or both FF, its minute lies past the end of its month, or its
// card number is 0 or above 65500. Month indexes run 1 (January 2017) to 255 (March 2038).
// Only whole records within the first 902 are read; a shorter area gives fewer.
QVector<UsageRecord> parseRecordArea(const QByteArray& area);

// The heads of the record list, in column order: 序号, 时间, 电梯, 操作, 用户编号/扇区/状态,
// UID/密码, 楼层.
QStringList recordListHeaders();
// The seven cells of the record list for a record shown as row number rowNumber.
QStringList recordListCells(const UsageRecord& record, int rowNumber);
