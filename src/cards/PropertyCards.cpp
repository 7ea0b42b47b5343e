#include "cards/PropertyCards.h"

#include "cards/CardCheck.h"
#include "cards/CardFields.h"
#include "cards/HexText.h"

bool BuildPropertyCardImage(const Tiniinfo& settings, const AdminType& card, TCinfo& image, QString* error)
{
    CardFields f;
    TCinfo built;
    built.cinfo[0] = f.hex4(settings.xiaoquno, QStringLiteral("小区号")) + f.hex4(card.ID, QStringLiteral("卡号"))
        + QStringLiteral("03FF") + Repeat('F', 20);
    FillUnusedBlocks(built, 1, 11);
    const QString date =
        card.DisDay.isEmpty() ? QStringLiteral("FBFBFB") : DateBytes(f.date(card.DisDay, QStringLiteral("有效日期")));
    const std::array<quint8, 2> check =
        CardCheck::DateHeaderCheckBytes(static_cast<quint8>(Hex2ToInt(date.mid(0, 2))), static_cast<quint8>(Hex2ToInt(date.mid(2, 2))),
                             static_cast<quint8>(Hex2ToInt(date.mid(4, 2))));
    built.cinfo[3] = date + Repeat('F', 22) + ByteToHex(check[0]) + ByteToHex(check[1]);
    return f.finish(built, image, error);
}

bool BuildPropertyCancelImage(const Tiniinfo& settings, const QStringList& cardNumbers, TCinfo& image, QString* error)
{
    CardFields f;
    TCinfo built;
    FillNumberListBlocks(f, cardNumbers, QStringLiteral("已注销物业卡号"), built);
    // 65445 = FFA5; the 33rd digit is not written.
    built.cinfo[0] = (f.hex4(settings.xiaoquno, QStringLiteral("小区号")) + QStringLiteral("FFA507"))
                         .leftJustified(33, QLatin1Char('F'));
    return f.finish(built, image, error);
}

bool BuildPropertyPasswordImage(const Tiniinfo& settings, TCinfo& image, QString* error)
{
    CardFields f;
    TCinfo built;
    for (int i = 0; i < 10; ++i) {
        QString password = QStringLiteral("FFFFFFFF");
        QString date = QStringLiteral("FBFBFB");
        if (!settings.PW[i].isEmpty()) {
            password = f.int32LowFirst(settings.PW[i], QStringLiteral("物业密码%1").arg(i + 1));
            if (!settings.DD[i].isEmpty())
                date = DateBytes(f.date(settings.DD[i], QStringLiteral("日期%1").arg(i + 1)));
        }
        built.cinfo[1 + i] = password + Repeat('F', 16) + date + QStringLiteral("FF");
    }
    // 34 digits: the last byte is not written.
    built.cinfo[0] = SettingHeader(f, settings.xiaoquno, kMarkSettingCard, "0F") + QStringLiteral("FF") + Repeat('F', 22);
    built.cinfo[11] = Repeat('F', 18);
    return f.finish(built, image, error);
}
