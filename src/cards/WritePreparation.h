#pragma once
// What the write transaction does to a card image before it goes on the card, and how the
// fifteen blocks sit in the card's five sectors: the sector key, the carried-over write
// counter, the check bytes and signature, and the sector layout of both card kinds.
// Pure functions; the card I/O around them lives with the card issuer link.

#include "cards/Records.h"

#include <QtGlobal>

#include <array>
#include <initializer_list>
#include <optional>

using CardKey = std::array<quint8, 8>; // the key group sent twice with the load-key command
using CardBlock = std::array<quint8, 16>;
using CardBlocks = std::array<CardBlock, 15>;
using SectorData = std::array<quint8, 48>; // three blocks of one sector
using SectorBuffers = std::array<SectorData, 5>;

// The card kind whose data areas are the fixed numbers 1 to 5 (and 0 for its one key).
constexpr quint8 kFixedAreaCardKind = 2;

// The key of the fixed-key mode: F0..F5 from the 12 hex digits (a missing or non-hex digit
// counts 0), sent as F0 F1 F2 F3 F4 F5 F4 F5.
CardKey FixedCardKey(const QString& keyDigits);
// The per-card key, derived from the UID at every use and never stored.
CardKey PerCardKey(const CardUid& uid);
// The key the settings select: "1" in CardKeyAFlg the fixed key, anything else the per-card key.
CardKey SectorKey(const LocalSettings& settings, const CardUid& uid);

// ((sum of the bytes, mod 256) >> 1) + A.
quint8 checkByte(std::initializer_list<quint8> bytes);
quint8 checkByte(const quint8* bytes, int count);

// Byte j from hex digits 2j+1 and 2j+2; missing and non-hex digits count 0; digits after the
// 32nd are ignored.
CardBlock BlockTextToBytes(const QString& text);
// 32 upper-case hex digits.
QString BlockBytesToText(const quint8* bytes);

// Block 0 with hex digits 1-2 and 3-4 exchanged: the card stores the community number low
// byte first.
QString SwapCommunityNumber(const QString& block0);
// Block 12 as carried over from the card's fifth sector: its first two data bytes (the write
// counter) followed by 28 "F".
QString CarriedOverBlock12(const SectorData& fifthSector);

// The type code, byte 4 of block 0.
quint8 ImageTypeCode(const CardImage& image);
// True for the owner (02) and property (03) cards, which carry the counter and signature.
bool CarriesSignature(quint8 typeCode);

// The encryption word the signature of this type code mixes in (UserCheck for owner cards,
// AdminCheck for property cards), as a number mod 256. Other type codes give 0.
quint8 SignatureWord(const LocalSettings& settings, quint8 typeCode);

// The image as the card receives it. fifthSector is what the card's fifth sector held before
// the write (no value when it could not be read). The image is taken as the builder left it,
// with block 0 not yet swapped.
CardBlocks PrepareCardImage(const CardImage& image, const CardUid& uid, quint8 signatureWord,
    const std::optional<SectorData>& fifthSector);

// Configured sector Si (i 0-based). Returns false with a Chinese *error when it is not a sector
// number 0-255.
bool ConfiguredSector(const LocalSettings& settings, int i, quint8& sector, QString* error = nullptr);
// All five configured sectors S1 to S5; false with *error at the first bad one.
bool ConfiguredSectors(
    const LocalSettings& settings, std::array<quint8, 5>& sectors, QString* error = nullptr);

// The five sector buffers in write order. Any kind but 2: buffer s holds blocks 3(s-1) to
// 3(s-1)+2. Kind 2: blocks 2,12,13 | 0,1,FF | 3,4,5 | 6,7,8 | 9,10,11 (block 14 not stored).
SectorBuffers LayOutSectors(const CardBlocks& blocks, quint8 kind);
// The fifteen blocks as a read of the card gives them back after blocks were written to a card
// of that kind (upper-case hex): the fixed-area card keeps block 2 where the read finds block 12
// and does not store block 14.
std::array<QString, 15> BlocksAsRead(const CardBlocks& blocks, quint8 kind);
// The sector written with buffer s (0-based): s + 1 for kind 2, else the configured Ss.
quint8 WriteSectorNumber(int s, quint8 kind, const std::array<quint8, 5>& configured);
// The sector read for blocks 3i to 3i+2 (i 0-based): for kind 2 the i-th of 2, 3, 4, 5, 1,
// else the configured Si.
quint8 ReadSectorNumber(int i, quint8 kind, const std::array<quint8, 5>& configured);
