#include "cards/ElevatorNumberCard.h"

#include "cards/CardFields.h"
#include "cards/HexText.h"

#include <QStringList>

bool BuildElevatorNoCard(
    const LocalSettings& settings, const Elevator& device, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;

    QString block0 = f.hex4(settings.communityNumber, QStringLiteral("小区号")) + QStringLiteral("FFFE01")
        + f.hex2(device.number, QStringLiteral("电梯编号"))
        + f.hex2(device.openTime, QStringLiteral("楼层开放时间"))
        + f.hex2(device.autoFloorTime, QStringLiteral("自动选层时间"))
        + f.hex2(device.publicTime, QStringLiteral("公共开放时间"))
        + f.hex2(device.visitorLinkTime, QStringLiteral("访客联动时间"));
    if (!device.clockDate.isEmpty() && !device.clockTime.isEmpty()) {
        const QDate date = f.date(device.clockDate, QStringLiteral("系统日期"));
        const QTime time = f.time(device.clockTime, QStringLiteral("系统时间"));
        block0 += YearDigitsByte(date) + ByteToHex(date.month()) + ByteToHex(date.day())
            + ByteToHex(date.dayOfWeek() % 7) + ByteToHex(time.hour()) + ByteToHex(time.minute());
    } else {
        block0 += QStringLiteral("FFFFFFFFFFFF");
    }
    built.blocks[0] = block0;

    built.blocks[1] = f.hex2(device.basements, QStringLiteral("地下楼层"))
        + f.hex2(device.topFloor, QStringLiteral("顶层楼层"))
        + f.hex2(device.publicFloor, QStringLiteral("公共楼层")) + QStringLiteral("0A0A0A") + Repeat('F', 18);
    if (!device.floorOrder.isEmpty()) {
        built.blocks[1] += QStringLiteral("01");
        const QStringList pieces = device.floorOrder.split(QLatin1Char(','));
        for (int p = 0; p < 64; ++p) {
            const QString entry = p < pieces.size() ? pieces.at(p) : QStringLiteral("0");
            built.blocks[2 + p / 16] += f.hex2(entry, QStringLiteral("楼层顺序第%1项").arg(p + 1));
        }
    } else {
        built.blocks[1] += QStringLiteral("FF");
        FillUnusedBlocks(built, 2, 5);
    }
    FillUnusedBlocks(built, 6, 11);

    return f.finish(built, image, error);
}
