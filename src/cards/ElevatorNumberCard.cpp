#include "cards/ElevatorNumberCard.h"

#include "cards/CardFields.h"
#include "cards/HexText.h"

#include <QStringList>

bool BuildElevatorNoCard(const Tiniinfo& settings, const DeviceType& device, TCinfo& image, QString* error)
{
    CardFields f;
    TCinfo built;

    QString block0 = f.hex4(settings.xiaoquno, QStringLiteral("小区号")) + QStringLiteral("FFFE01")
        + f.hex2(device.Num, QStringLiteral("电梯编号")) + f.hex2(device.TOpen, QStringLiteral("楼层开放时间"))
        + f.hex2(device.TPress, QStringLiteral("自动选层时间")) + f.hex2(device.TPublic, QStringLiteral("公共开放时间"))
        + f.hex2(device.TUnion, QStringLiteral("访客联动时间"));
    if (!device.NowDate.isEmpty() && !device.NowTime.isEmpty()) {
        const QDate date = f.date(device.NowDate, QStringLiteral("系统日期"));
        const QTime time = f.time(device.NowTime, QStringLiteral("系统时间"));
        block0 += YearDigitsByte(date) + ByteToHex(date.month())
            + ByteToHex(date.day()) + ByteToHex(date.dayOfWeek() % 7) + ByteToHex(time.hour())
            + ByteToHex(time.minute());
    } else {
        block0 += QStringLiteral("FFFFFFFFFFFF");
    }
    built.cinfo[0] = block0;

    built.cinfo[1] = f.hex2(device.FDown, QStringLiteral("地下楼层")) + f.hex2(device.FTop, QStringLiteral("顶层楼层"))
        + f.hex2(device.FPub, QStringLiteral("公共楼层")) + QStringLiteral("0A0A0A") + Repeat('F', 18);
    if (!device.FDefine.isEmpty()) {
        built.cinfo[1] += QStringLiteral("01");
        const QStringList pieces = device.FDefine.split(QLatin1Char(','));
        for (int p = 0; p < 64; ++p) {
            const QString entry = p < pieces.size() ? pieces.at(p) : QStringLiteral("0");
            built.cinfo[2 + p / 16] += f.hex2(entry, QStringLiteral("楼层顺序第%1项").arg(p + 1));
        }
    } else {
        built.cinfo[1] += QStringLiteral("FF");
        FillUnusedBlocks(built, 2, 5);
    }
    FillUnusedBlocks(built, 6, 11);

    return f.finish(built, image, error);
}
