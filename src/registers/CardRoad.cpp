#include "registers/CardRoad.h"

#include "db/Settings.h"

namespace {

CardRoadOutcome stopped(const QString& message)
{
    CardRoadOutcome out;
    out.caption = QStringLiteral("提示");
    out.message = message;
    return out;
}

} // namespace

CardRoadOutcome cardWriteOutcome(int result, const QString& error)
{
    CardRoadOutcome out;
    out.caption = QStringLiteral("制卡提示");
    out.result = result;
    out.message = CardResultText(result);
    if (!error.isEmpty())
        out.message += (out.message.isEmpty() ? QString() : QStringLiteral("\n")) + error;
    return out;
}

CardRoadOutcome makeCard(const CardImageBuilder& build, bool changeKeys, const CardProgress& progress,
    const AfterCardWritten& after, const QString& port)
{
    if (progress)
        progress(0);
    LocalSettings settings;
    QString error;
    if (!LoadSettings(settings, &error))
        return stopped(error);
    if (!port.isEmpty())
        settings.port = port;
    CardImage image;
    if (!build(settings, image, &error)) {
        if (image.result != CardResult::Success)
            return cardWriteOutcome(image.result, error);
        return stopped(error.isEmpty() ? QStringLiteral("无法生成卡片数据") : error);
    }

    error.clear();
    CardRoadOutcome out = cardWriteOutcome(WriteCard(settings, image, changeKeys, progress, &error), error);
    if (!out.written())
        return out;
    if (progress)
        progress(100);
    if (after && !after(settings, &error)) {
        out.afterFailed = true;
        out.afterError = error;
        out.message += QLatin1Char('\n') + error; // the card is written; say what was not recorded
    }
    return out;
}
