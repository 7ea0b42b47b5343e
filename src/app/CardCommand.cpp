#include "app/CardCommand.h"

#include "app/AdminCheck.h"
#include "app/MessageBox.h"

#include <QAbstractButton>
#include <QProgressBar>

namespace CardCommand {

namespace {

    void setProgress(const TabContext& context, int value)
    {
        if (context.progressBar)
            context.progressBar->setValue(value);
    }

    // The road between the administrator check and the message.
    using Road = std::function<CardRoadOutcome(bool changeKeys, const CardProgress& progress)>;

    CardRoadOutcome runRoad(const TabContext& context, QWidget* parent, Rights rights, const Road& road)
    {
        if (rights == Rights::AdminOnly && !requireAdmin(context.session, parent))
            return CardRoadOutcome();
        const bool changeKeys = context.changeKeys && context.changeKeys();
        const CardRoadOutcome outcome
            = road(changeKeys, [&context](int value) { setProgress(context, value); });
        MessageBox::information(parent, outcome.caption, outcome.message);
        setProgress(context, 0);
        return outcome;
    }

} // namespace

CardRoadOutcome run(const TabContext& context, QWidget* parent, const CardImageBuilder& build, Rights rights,
    const AfterCardWritten& after)
{
    return runRoad(context, parent, rights, [&](bool changeKeys, const CardProgress& progress) {
        return makeCard(build, changeKeys, progress, after);
    });
}

CardRoadOutcome run(const TabContext& context, QWidget* parent, const SettingCard& card)
{
    if (!card.question.isEmpty()
        && MessageBox::question(parent, QStringLiteral("提示"), card.question) != MessageBox::Yes)
        return CardRoadOutcome();
    const Rights rights = card.adminOnly ? Rights::AdminOnly : Rights::Anyone;
    return runRoad(context, parent, rights, [&card](bool changeKeys, const CardProgress& progress) {
        return makeSettingCard(card, changeKeys, progress);
    });
}

void markButton(QAbstractButton* button)
{
    button->setProperty(kProperty, true);
}

bool isMarked(const QAbstractButton* button)
{
    return button->property(kProperty).toBool();
}

} // namespace CardCommand
