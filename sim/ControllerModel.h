#pragma once
// liftcard-sim controller's device: one elevator controller that keeps what the setting cards
// told it and the rides it let happen, decides every owner or property card presented through
// the shared ride rule, and writes its rides onto a record card. Cards are the issuer
// simulator's card files; the state is one JSON file.

#include "ride/ControllerState.h"

#include <QDateTime>
#include <QList>

struct ControllerRide {
    QDateTime at;
    int cardNumber = 0;
};

class ControllerModel {
public:
    explicit ControllerModel(int number);

    // Loads the state file when it exists (the number given on the command line then yields to
    // the file's). Returns false with a Chinese *error when it exists but cannot be read.
    bool load(const QString& path, QString* error = nullptr);
    bool save(const QString& path, QString* error = nullptr) const;

    // The answer line for the card file presented at the moment: "SET" and the setting card's
    // kind, "ALLOW" and the floors, or "REFUSE" and the reason. An allowed ride is kept; a card
    // that carries a count of rides gets it counted down on the card.
    QString present(const QString& cardFile, const QDateTime& at);

    // Writes the rides kept (the latest 902, those from January 2017 on) into sectors 3 to 96
    // of the card file under the card's own key, as a record card; the card's other sectors stay.
    // A missing file is made as a blank card. Returns false with *error.
    bool collect(const QString& cardFile, QString* error = nullptr) const;

    const ControllerState& state() const { return m_state; }
    const QList<ControllerRide>& rides() const { return m_rides; }

private:
    ControllerState m_state;
    QList<ControllerRide> m_rides;
};
