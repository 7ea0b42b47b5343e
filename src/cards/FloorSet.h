#pragma once
// The floor positions (1 to 64) an owner's elevator slot opens. The owner table keeps it as a
// text of 64 "0"/"1" in which each byte of the card's bitmap is written most significant bit
// first: position 1 is character 7, position 8 character 0, position 9 character 15.

#include <QString>
#include <QtGlobal>

#include <optional>

class FloorSet {
public:
    static constexpr int Positions = 64;

    bool has(int position) const;
    // Positions outside 1 to 64 are passed over.
    void set(int position, bool open = true);
    bool isEmpty() const { return m_bits == 0; }

    QString text() const;
    // The set of a text of exactly 64 "0"/"1"; no value for any other text.
    static std::optional<FloorSet> fromText(const QString& text);
    // The positions whose character is "1" in a text of any length (a floor text given by hand
    // to build a card image, "0000000100000000..."): any other character, and a position beyond
    // the text's end, is no floor.
    static FloorSet fromLooseText(const QString& text);

    friend bool operator==(const FloorSet& a, const FloorSet& b) { return a.m_bits == b.m_bits; }
    friend bool operator!=(const FloorSet& a, const FloorSet& b) { return !(a == b); }

private:
    quint64 m_bits = 0; // bit p - 1 for position p
};

// The character of the text that holds floor position p (1-64).
int FloorStringIndex(int position);
