#include "cards/OwnerCards.h"

#include "cards/CardFields.h"
#include "cards/HexText.h"

#include <algorithm>

namespace {

// Ten floor bytes of an owner slot: byte k from characters 8k+8 down to 8k+1 of the floor
// string, the first taken being bit 0 (characters beyond the end are skipped).
QString OwnerFloorBytes(const QString& floors)
{
    QString bits;
    for (int k = 0; k < 10; ++k) {
        QString group = floors.mid(8 * k, 8);
        std::reverse(group.begin(), group.end());
        bits += ByteToHex(static_cast<int>(BitsToInt(group)));
    }
    return bits;
}

// The weekday mask of block 3 byte 3: Monday is bit 0 and Sunday bit 6.
QString WeekdayMask(const Weekdays& weekdays)
{
    int mask = 0;
    for (int day = 0; day < 7; ++day)
        mask |= weekdays[size_t(day)] ? 1 << day : 0;
    return ByteToHex(mask);
}

} // namespace

bool BuildOwnerCardImage(const LocalSettings& settings, const Owner& owner,
    const std::array<QString, 8>& storageAddresses, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    const OwnerLimits& limits = owner.limits;

    QString block0 = f.hex4(settings.communityNumber, QStringLiteral("小区号"))
        + f.hex4(owner.number, QStringLiteral("卡号")) + QStringLiteral("02");
    for (int s = 0; s < 8; ++s) {
        const std::optional<int>& number = owner.elevators[s].number;
        block0
            += number ? f.hex2(*number, QStringLiteral("电梯%1控制器号").arg(s + 1)) : QStringLiteral("FF");
    }
    built.blocks[0] = block0.leftJustified(30, QLatin1Char('F')) + QStringLiteral("FF");

    const QString count = limits.useCount ? IntToHex(*limits.useCount, 4) : QStringLiteral("FBFB");
    built.blocks[1] = count + Repeat('F', 28);
    built.blocks[2] = built.blocks[1];

    const QString date
        = limits.validUntil.isValid() ? DateBytes(limits.validUntil) : QStringLiteral("FBFBFB");
    QString window = Repeat('0', 10);
    if (limits.timeWindow.enabled) {
        const QTime start = limits.timeWindow.start;
        const QTime end = limits.timeWindow.end;
        if (!start.isValid() || !end.isValid())
            f.fail(QStringLiteral("时段的起始时间和截止时间必须是有效的时间"));
        window = WeekdayMask(limits.weekdays) + ByteToHex(start.minute()) + ByteToHex(start.hour())
            + ByteToHex(end.minute()) + ByteToHex(end.hour());
    }
    const QString password = owner.password ? f.uint32LowFirst(*owner.password, QStringLiteral("密码"))
                                            : QStringLiteral("FFFFFFFF");
    const QString counter
        = owner.topUpCounter ? f.hex2(*owner.topUpCounter, QStringLiteral("充值次数")) : QStringLiteral("00");
    built.blocks[3] = date + window + password + counter + QStringLiteral("FFFFFF");

    for (int s = 0; s < 8; ++s) {
        const OwnerElevator& slot = owner.elevators[s];
        const QString room = slot.roomNumber.isEmpty()
            ? QStringLiteral("FFFF")
            : f.hex4(slot.roomNumber, QStringLiteral("电梯%1门牌号").arg(s + 1));
        const QString floors = slot.floors ? OwnerFloorBytes(slot.floors->text()) : Repeat('0', 20);
        built.blocks[4 + s] = floors + room + QStringLiteral("FFFFFFFF");
    }

    built.blocks[12] = QStringLiteral("0000") + Repeat('F', 28);
    for (const QString& address : storageAddresses)
        built.blocks[13] += address;

    return f.finish(built, image, error);
}

bool BuildOwnerBlacklistImage(const LocalSettings& settings, const std::optional<int>& elevatorNumber,
    const QVector<int>& ownerNumbers, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    FillNumberListBlocks(f, ownerNumbers, QStringLiteral("黑名单业主编号"), built);
    // 65444 = FFA4; the 33rd digit is not written.
    built.blocks[0] = (f.hex4(settings.communityNumber, QStringLiteral("小区号")) + QStringLiteral("FFA406")
        + f.hex2(elevatorNumber, QStringLiteral("控制器号")))
                          .leftJustified(33, QLatin1Char('F'));
    return f.finish(built, image, error);
}
