#pragma once
// The card kinds of `card image` and `card make` and the card each makes of its JSON input,
// whose keys are the names of the builder's inputs (see the design notes).

#include "cli/Commands.h"
#include "registers/SettingCards.h"

#include <QJsonObject>

#include <vector>

struct CardKind {
    QString name;
    // The card made of the input. `card image` builds its image over the settings the input
    // names; `card make` runs it on the card road over the stored settings.
    std::function<SettingCard(const QJsonObject& input)> card;
    bool settingCard; // made by `card make`; the owner and property kinds have commands of their own
};

// The kinds in the order the usage lists them.
const std::vector<CardKind>& cardKinds();
// The kind of that name; nullptr when there is none.
const CardKind* findCardKind(const QString& name);
// The kind names joined by ", " for the usage text.
QString cardKindList(bool settingCardsOnly);
