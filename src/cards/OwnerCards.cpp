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

// The weekday mask of block 3 byte 3: "0" + `EnWeek` (Sunday first, Monday last) reversed,
// first character bit 0, so Monday is bit 0 and Sunday bit 6.
QString WeekdayMask(const QString& enWeek)
{
    QString bits = QLatin1Char('0') + enWeek;
    std::reverse(bits.begin(), bits.end());
    return ByteToHex(static_cast<int>(BitsToInt(bits) & 0xFF));
}

} // namespace

bool BuildOwnerCardImage(const Tiniinfo& settings, const UserType& owner,
                         const std::array<QString, 8>& storageAddresses, TCinfo& image, QString* error)
{
    CardFields f;
    TCinfo built;
    const UserEnableType& limits = owner.UEnable;

    QString block0 = f.hex4(settings.xiaoquno, QStringLiteral("小区号")) + f.hex4(owner.ID, QStringLiteral("卡号"))
        + QStringLiteral("02");
    for (int s = 0; s < 8; ++s) {
        const QString& num = owner.Devs[s].Num;
        block0 += num.isEmpty() ? QStringLiteral("FF") : f.hex2(num, QStringLiteral("电梯%1控制器号").arg(s + 1));
    }
    built.cinfo[0] = block0.leftJustified(30, QLatin1Char('F')) + QStringLiteral("FF");

    const QString count = limits.Times.isEmpty() ? QStringLiteral("FBFB") : f.hex4(limits.Times, QStringLiteral("有效次数"));
    built.cinfo[1] = count + Repeat('F', 28);
    built.cinfo[2] = built.cinfo[1];

    const QString date = limits.DisDay.isEmpty() ? QStringLiteral("FBFBFB")
                                                  : DateBytes(f.date(limits.DisDay, QStringLiteral("有效日期")));
    QString window = Repeat('0', 10);
    if (limits.EnTime.flg == QLatin1String("1")) {
        const QTime start = f.time(limits.EnTime.TStart, QStringLiteral("起始时间"));
        const QTime end = f.time(limits.EnTime.TEnd, QStringLiteral("截止时间"));
        window = WeekdayMask(limits.EnWeek) + ByteToHex(start.minute()) + ByteToHex(start.hour())
            + ByteToHex(end.minute()) + ByteToHex(end.hour());
    }
    const QString password =
        owner.Pas.isEmpty() ? QStringLiteral("FFFFFFFF") : f.int32LowFirst(owner.Pas, QStringLiteral("密码"));
    const QString counter =
        owner.PayDayTimes.isEmpty() ? QStringLiteral("00") : f.hex2(owner.PayDayTimes, QStringLiteral("充值次数"));
    built.cinfo[3] = date + window + password + counter + QStringLiteral("FFFFFF");

    for (int s = 0; s < 8; ++s) {
        const UserDevType& slot = owner.Devs[s];
        const QString room =
            slot.PassNum.isEmpty() ? QStringLiteral("FFFF") : f.hex4(slot.PassNum, QStringLiteral("电梯%1门牌号").arg(s + 1));
        const QString floors = slot.Floors.isEmpty() ? Repeat('0', 20) : OwnerFloorBytes(slot.Floors);
        built.cinfo[4 + s] = floors + room + QStringLiteral("FFFFFFFF");
    }

    built.cinfo[12] = QStringLiteral("0000") + Repeat('F', 28);
    for (const QString& address : storageAddresses)
        built.cinfo[13] += address;

    return f.finish(built, image, error);
}

bool BuildOwnerBlacklistImage(const Tiniinfo& settings, const QString& controllerNo, const QStringList& ownerNumbers,
                              TCinfo& image, QString* error)
{
    CardFields f;
    TCinfo built;
    FillNumberListBlocks(f, ownerNumbers, QStringLiteral("黑名单业主编号"), built);
    // 65444 = FFA4; the 33rd digit is not written.
    built.cinfo[0] = (f.hex4(settings.xiaoquno, QStringLiteral("小区号")) + QStringLiteral("FFA406")
                      + f.hex2(controllerNo, QStringLiteral("控制器号")))
                         .leftJustified(33, QLatin1Char('F'));
    return f.finish(built, image, error);
}
