#include "cards/ElevatorNumberCard.h"

#include "cards/CardFields.h"
#include "cards/HexText.h"

#include <QStringList>

bool BuildElevatorNoCard(
    const LocalSettings& settings, const Elevator& elevator, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;

    // Like the timings, the number goes on the card as its low 8 bits (the register keeps it
    // within 1 to 255); no number fails as an empty text does.
    const QString number
        = elevator.number ? IntToHex(*elevator.number, 2) : f.hex2(QString(), QStringLiteral("电梯编号"));
    QString block0 = f.hex4(settings.communityNumber, QStringLiteral("小区号")) + QStringLiteral("FFFE01")
        + number + IntToHex(elevator.openTime, 2) + IntToHex(elevator.autoFloorTime, 2)
        + IntToHex(elevator.publicTime, 2) + IntToHex(elevator.visitorLinkTime, 2);
    if (elevator.clock.isValid()) {
        const QDate date = elevator.clock.date();
        const QTime time = elevator.clock.time();
        block0 += YearDigitsByte(date) + ByteToHex(date.month()) + ByteToHex(date.day())
            + ByteToHex(date.dayOfWeek() % 7) + ByteToHex(time.hour()) + ByteToHex(time.minute());
    } else {
        block0 += QStringLiteral("FFFFFFFFFFFF");
    }
    built.blocks[0] = block0;

    built.blocks[1] = IntToHex(elevator.basements, 2) + IntToHex(elevator.topFloor, 2)
        + IntToHex(elevator.publicFloor, 2) + QStringLiteral("0A0A0A") + Repeat('F', 18);
    if (!elevator.floorOrder.isEmpty()) {
        built.blocks[1] += QStringLiteral("01");
        const QStringList pieces = elevator.floorOrder.split(QLatin1Char(','));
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
