#pragma once
// Owner and property cards as a controller reads them back: built by the card builders and
// prepared as the write transaction puts them on the card.

#include "cards/DateTimeText.h"
#include "cards/OwnerCards.h"
#include "cards/PropertyCards.h"
#include "cards/WritePreparation.h"

inline CardImage asWritten(const CardImage& built)
{
    const CardBlocks blocks = PrepareCardImage(built, { 0x0A, 0x0B, 0x0C, 0x0D }, 0, std::nullopt);
    CardImage read;
    for (int k = 0; k < 15; ++k)
        read.blocks[k] = BlockBytesToText(blocks[k].data());
    return read;
}

inline LocalSettings communitySettings(int community)
{
    LocalSettings settings;
    settings.communityNumber = community;
    return settings;
}

// Owner 123 of community 11: elevator 3 opens floor positions 1, 2 and 16, elevator 5 position 1.
inline Owner testOwner()
{
    Owner o;
    o.number = 123;
    o.elevators[0].number = 3;
    o.elevators[0].floors
        = FloorSet::fromText(QStringLiteral("0000001110000000").leftJustified(64, QLatin1Char('0')));
    o.elevators[1].number = 5;
    o.elevators[1].floors
        = FloorSet::fromText(QStringLiteral("00000001").leftJustified(64, QLatin1Char('0')));
    return o;
}

inline CardImage ownerCard(const Owner& owner, int community = 11)
{
    CardImage image;
    std::array<QString, 8> addresses;
    addresses.fill(QStringLiteral("FFFF"));
    BuildOwnerCardImage(communitySettings(community), owner, addresses, image);
    return asWritten(image);
}

inline CardImage propertyCard(int number, const QString& validUntil)
{
    PropertyCard card;
    card.number = number;
    card.validUntil = ParseDateText(validUntil);
    CardImage image;
    BuildPropertyCardImage(communitySettings(11), card, image);
    return asWritten(image);
}
