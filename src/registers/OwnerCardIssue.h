#pragma once
// Issuing an owner card: the card's UID, its storage address in each of the owner's elevators,
// the image, the write and the issue record.

#include "registers/CardRoad.h"

#include <functional>

// Answers "此信息已注销，是否继续发卡?" (caption "提示"); true goes on.
using IssueCancelledQuestion = std::function<bool()>;

// The owner card image with the storage addresses of the card on the reader: the image is
// checked first (a field that does not convert stops before the card issuer is asked); then the
// card's UID is read on a port opening of its own, and the addresses are found or handed out in
// 用户发卡 (the rows are kept whatever the write's outcome). The image is made for that card
// alone (builtFor): a card swapped in before the write gets nothing. When the UID cannot be
// read the request's CardResult is left in image.result and nothing is written: a card laid on
// the reader a moment later would otherwise get no addresses. A caller that has just asked the
// reader for the card (the card queue) passes its UID as card: it is not asked again, and the
// write refuses any other card all the same.
bool BuildOwnerCardWithAddresses(const LocalSettings& settings, const Owner& owner, CardImage& image,
    QString* error = nullptr, const std::optional<CardUid>& card = std::nullopt);

// Makes the owner's card: an owner without a number gets "用户信息出现异常！错误:卡号为空值"
// (caption "制卡提示") and no card; for a cancelled owner (注销 "0") cancelled() is asked first,
// and without a yes nothing happens (the outcome has no message). Then the card road with the
// image above; after a good write the issue record, by operatorName. port, when not empty, names
// the card issuer's port instead of the configured one; card, when given, is the UID of the card
// the caller found on the reader (see BuildOwnerCardWithAddresses).
CardRoadOutcome MakeOwnerCard(const Owner& owner, const QString& operatorName, bool changeKeys,
    const IssueCancelledQuestion& cancelled, const CardProgress& progress = {},
    const QString& port = QString(), const std::optional<CardUid>& card = std::nullopt);
