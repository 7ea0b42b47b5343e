#include "cards/PropertyCards.h"

#include "cards/CardCheck.h"
#include "cards/CardFields.h"
#include "cards/HexText.h"

bool BuildPropertyCardImage(
    const LocalSettings& settings, const PropertyCard& card, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    built.blocks[0] = f.hex4(settings.communityNumber, QStringLiteral("小区号"))
        + f.hex4(card.number, QStringLiteral("卡号")) + QStringLiteral("03FF") + Repeat('F', 20);
    FillUnusedBlocks(built, 1, 11);
    const QString date = card.validUntil.isValid() ? DateBytes(card.validUntil) : QStringLiteral("FBFBFB");
    const std::array<quint8, 2> check
        = CardCheck::DateHeaderCheckBytes(static_cast<quint8>(Hex2ToInt(date.mid(0, 2))),
            static_cast<quint8>(Hex2ToInt(date.mid(2, 2))), static_cast<quint8>(Hex2ToInt(date.mid(4, 2))));
    built.blocks[3] = date + Repeat('F', 22) + ByteToHex(check[0]) + ByteToHex(check[1]);
    return f.finish(built, image, error);
}

bool BuildPropertyCancelImage(
    const LocalSettings& settings, const QVector<int>& cardNumbers, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    FillNumberListBlocks(f, cardNumbers, QStringLiteral("已注销物业卡号"), built);
    // 65445 = FFA5; the 33rd digit is not written.
    built.blocks[0] = (f.hex4(settings.communityNumber, QStringLiteral("小区号")) + QStringLiteral("FFA507"))
                          .leftJustified(33, QLatin1Char('F'));
    return f.finish(built, image, error);
}

bool BuildPropertyPasswordImage(const LocalSettings& settings, CardImage& image, QString* error)
{
    CardFields f;
    CardImage built;
    for (int i = 0; i < 10; ++i) {
        QString password = QStringLiteral("FFFFFFFF");
        QString date = QStringLiteral("FBFBFB");
        if (settings.callPasswords[i]) {
            password = f.int32LowFirst(*settings.callPasswords[i], QStringLiteral("物业密码%1").arg(i + 1));
            if (settings.callPasswordDates[i].isValid())
                date = DateBytes(settings.callPasswordDates[i]);
        }
        built.blocks[1 + i] = password + Repeat('F', 16) + date + QStringLiteral("FF");
    }
    // 34 digits: the last byte is not written.
    built.blocks[0] = SettingHeader(f, settings.communityNumber, kMarkSettingCard, "0F")
        + QStringLiteral("FF") + Repeat('F', 22);
    built.blocks[11] = Repeat('F', 18);
    return f.finish(built, image, error);
}
