#include "app/CardCommand.h"

#include "app/AdminCheck.h"
#include "app/CardJournalDialog.h"
#include "app/Controls.h"
#include "app/MessageBox.h"
#include "registers/Session.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace CardCommand {

namespace {

    void setProgress(const TabContext& context, int value)
    {
        if (context.progressBar)
            context.progressBar->setValue(value);
    }

    // The journal names the operator logged in as the card's maker.
    AfterCardWritten byLoginUser(const TabContext& context, const AfterCardWritten& after)
    {
        AfterCardWritten card = after;
        if (card.operatorName.isEmpty())
            card.operatorName = context.session.loginUser;
        return card;
    }

} // namespace

CardRoadOutcome run(const TabContext& context, QWidget* parent, const CardImageBuilder& build, Rights rights,
    const AfterCardWritten& after)
{
    if (rights == Rights::AdminOnly && !requireAdmin(context.session, parent))
        return CardRoadOutcome();
    return run(context, parent, [&](bool changeKeys, const CardProgress& progress) {
        return makeCard(build, changeKeys, progress, byLoginUser(context, after));
    });
}

CardRoadOutcome run(const TabContext& context, QWidget* parent, const CardRoadRun& road)
{
    const bool changeKeys = context.changeKeys && context.changeKeys();
    const CardRoadOutcome outcome = road(changeKeys, [&context](int value) { setProgress(context, value); });
    if (!outcome.message.isEmpty())
        MessageBox::information(parent, outcome.caption, outcome.message);
    setProgress(context, 0);
    if (outcome.afterFailed) // the card is written but not recorded: its entry stays open
        CardJournalDialog::showWhenOpen(context, parent);
    return outcome;
}

void markButton(QAbstractButton* button)
{
    button->setProperty(kProperty, true);
}

bool isMarked(const QAbstractButton* button)
{
    return button->property(kProperty).toBool();
}

QPushButton* button(QWidget* parent, const CommandButton& command)
{
    QPushButton* b
        = Controls::button(parent, QString::fromLatin1(command.name), QString::fromUtf8(command.caption));
    if (command.card)
        markButton(b);
    QObject::connect(b, &QPushButton::clicked, b, command.handler);
    return b;
}

void addButtons(QBoxLayout* layout, QWidget* parent, std::initializer_list<CommandButton> buttons)
{
    for (const CommandButton& command : buttons)
        layout->addWidget(button(parent, command));
}

QWidget* buttonRow(QWidget* parent, std::initializer_list<CommandButton> buttons)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    addButtons(layout, row, buttons);
    return row;
}

CardRoadOutcome run(const TabContext& context, QWidget* parent, const SettingCard& card)
{
    if (!card.question.isEmpty()
        && MessageBox::question(parent, QStringLiteral("提示"), card.question) != MessageBox::Yes)
        return CardRoadOutcome();
    if (card.adminOnly && !requireAdmin(context.session, parent))
        return CardRoadOutcome();
    SettingCard byUser = card;
    byUser.after = byLoginUser(context, card.after);
    return run(context, parent, [&byUser](bool changeKeys, const CardProgress& progress) {
        return makeSettingCard(byUser, changeKeys, progress);
    });
}

} // namespace CardCommand
