/*
 * Carries one card along the shared making road: progress 0, fresh settings with an optional port
 * override, the builder's image, a journal entry, the write transaction, and on success the
 * journal's settle step. Outcomes from stopped keep result -1 and caption 提示, while
 * cardWriteOutcome carries the transaction's CardResult, so callers can tell a stop before writing
 * from a failed write. The journal entry is opened before the card issuer is used, then marked
 * failed or settled.
 */
#include "registers/CardRoad.h"

#include "db/Settings.h"
#include "registers/CardJournal.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

// A test hook: the process ends right after a card was written, before its bookkeeping, as a
// program killed at the worst moment would.
void stopHereWhenAsked()
{
    if (qEnvironmentVariableIsSet("LIFTCARD_TEST_EXIT_AFTER_WRITE"))
        std::_Exit(9);
}

CardRoadOutcome stopped(const QString& message)
{
    CardRoadOutcome out;
    out.caption = QStringLiteral("提示");
    out.message = message;
    return out;
}

} // namespace

CardBookkeeping cardOfKind(const QString& kind, const QString& target, std::optional<int> controller)
{
    CardBookkeeping card;
    card.kind = kind;
    card.target = target;
    card.controller = controller;
    return card;
}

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
        // A builder that failed at the card issuer ends like a failed write, with caption 制卡提示 and
        // its CardResult.
        if (image.result != CardResult::Success)
            return cardWriteOutcome(image.result, error);
        return stopped(error.isEmpty() ? QStringLiteral("无法生成卡片数据") : error);
    }

    CardBookkeeping card = after;
    if (card.operatorName.isEmpty())
        card.operatorName = QCoreApplication::applicationName();
    qint64 entry = 0;
    if (!CardJournal::begin(card, entry, &error))
        return stopped(error);
    // Clears text left by earlier steps so only the transaction's reason joins its message.
    error.clear();
    const CardAboutToBeWritten noteImage
        = [entry](const CardUid& uid, const std::array<QString, 15>& blocks, QString* noteError) {
              return CardJournal::noteImage(entry, uid, blocks, noteError);
          };
    CardRoadOutcome out
        = cardWriteOutcome(WriteCard(settings, image, changeKeys, progress, &error, noteImage), error);
    out.journalEntry = entry;
    if (!out.written()) {
        CardJournal::markFailed(entry, out.message);
        return out;
    }
    // Sits between the write and settle, so a test can end the process with the card written and
    // its entry still open.
    stopHereWhenAsked();
    if (progress)
        progress(100);
    if (!CardJournal::settle(entry, card, &error)) {
        out.afterFailed = true;
        out.afterError = error;
        out.message += QLatin1Char('\n') + error; // the card is written; say what was not recorded
    }
    return out;
}
