/*
 * Turns the raw bytes of a record card's record area into rows for the record list, and gives that
 * list's column heads and one row's cells.
 */
#include "reading/UsageRecords.h"

#include "cards/DateTimeText.h"

namespace {

constexpr int kMinutesPerDay = 24 * 60;

} // namespace

QVector<UsageRecord> parseRecordArea(const QByteArray& area)
{
    using namespace UsageRecords;
    QVector<UsageRecord> rows;
    const qsizetype count = qMin<qsizetype>(kRecordCount, area.size() / kRecordBytes);
    for (qsizetype i = 0; i < count; ++i) {
        const auto* r = reinterpret_cast<const unsigned char*>(area.constData() + i * kRecordBytes);
        const int monthIndex = r[0];
        const int minuteLow = r[1];
        const int minuteHigh = r[2];
        const int card = r[3] * 256 + r[4];
        if (monthIndex == 0)
            continue;
        if ((minuteLow == 0 && minuteHigh == 0) || (minuteLow == 0xFF && minuteHigh == 0xFF))
            continue;
        if (card == 0 || card > 65500)
            continue;
        // Minute of the month, low byte first: bytes 0xDC, 0x05 give 5*256+220 = 1500.
        const int m = minuteHigh * 256 + minuteLow;
        // Month index 14 gives year 17 + 13/12 = 18 and month 13%12+1 = 2, so February 2018, whose
        // limit is 28*1440 = 40320 minutes; with m = 1500 the day is 1500/1440+1 = 2, hour 25%24 =
        // 1 and minute 0.
        const int year = 17 + (monthIndex - 1) / 12;
        const int month = (monthIndex - 1) % 12 + 1;
        // A minute past the end of its month is not a ride but noise on the card.
        if (m >= QDate(2000 + year, month, 1).daysInMonth() * kMinutesPerDay)
            continue;
        const int day = m / kMinutesPerDay + 1;
        const int hour = (m / 60) % 24;
        const int minute = m % 60;
        UsageRecord row;
        row.time = ClockReading(QDate(2000 + year, month, day), QTime(hour, minute));
        row.kind = card >= 65000 ? QStringLiteral("物业卡乘梯") : QStringLiteral("用户卡乘梯");
        row.cardNumber = card;
        rows << row;
    }
    return rows;
}

QStringList recordListHeaders()
{
    return { QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("电梯"), QStringLiteral("操作"),
        QStringLiteral("用户编号/扇区/状态"), QStringLiteral("UID/密码"), QStringLiteral("楼层") };
}

QStringList recordListCells(const UsageRecord& record, int rowNumber)
{
    // Only the number, time, kind and card number are filled; the elevator, UID/password and floor
    // cells stay empty for card records.
    return { QString::number(rowNumber), MinuteText(record.time), QString(), record.kind,
        QString::number(record.cardNumber), QString(), QString() };
}
