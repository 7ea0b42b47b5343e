#pragma once
// A card as the card issuer simulator holds it: UID, kind byte and sectors of 48 data bytes,
// each with its 6-byte key. Stored as one JSON file per card.

#include <QString>
#include <QVector>

#include <array>

struct SimSector {
    std::array<quint8, 6> key {};
    std::array<quint8, 48> data {};
};

struct SimCard {
    static constexpr int kSectorCount = 97; // areas 0 to 96: a record card uses 3 to 96
    static constexpr std::array<quint8, 6> kBlankKey { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };

    std::array<quint8, 4> uid {};
    quint8 kind = 1;
    QVector<SimSector> sectors;

    // Key FF FF FF FF FF FF and data 00 in every sector.
    static SimCard blank(const std::array<quint8, 4>& uid, quint8 kind);
    // A blank card with a random UID.
    static SimCard blankRandom(quint8 kind);
};

// Reads a card file. Returns false with a Chinese *error when it cannot be read or is not a card.
bool loadSimCard(const QString& path, SimCard& card, QString* error = nullptr);
// Writes the card file in one step (never half-written). Returns false with *error.
bool saveSimCard(const QString& path, const SimCard& card, QString* error = nullptr);
// Loads the file, or creates it as a blank card (the given UID or a random one) when it does not
// exist. Returns false with *error.
bool openOrCreateSimCard(
    const QString& path, const QString& uidHex, quint8 kind, SimCard& card, QString* error = nullptr);
// Eight hex digits as a UID; false when the text is not one.
bool parseUid(const QString& hex, std::array<quint8, 4>& uid);
