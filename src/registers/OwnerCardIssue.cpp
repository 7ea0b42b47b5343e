#include "registers/OwnerCardIssue.h"

#include "cards/OwnerCards.h"
#include "registers/IssueRecords.h"
#include "registers/StorageAddresses.h"

bool BuildOwnerCardWithAddresses(const LocalSettings& settings, const Owner& owner, CardImage& image,
    QString* error, const std::optional<CardUid>& card)
{
    const std::array<QString, 8> noAddresses;
    CardImage checked;
    if (!BuildOwnerCardImage(settings, owner, noAddresses, checked, error))
        return false;

    CardUid uid = card.value_or(CardUid {});
    const int result = card ? CardResult::Success : ReadCardUid(settings, uid, error);
    if (result != CardResult::Success) {
        image.result = result;
        return false;
    }
    std::array<std::optional<int>, 8> elevators;
    for (int s = 0; s < 8; ++s)
        elevators[s] = owner.elevators[s].number;
    std::array<QString, 8> addresses;
    if (!StorageAddresses::assign(
            elevators, StorageAddresses::uidText(uid), QString::number(owner.number), addresses, error))
        return false;
    if (!BuildOwnerCardImage(settings, owner, addresses, image, error))
        return false;
    image.builtFor = uid; // the addresses are this card's: no other card may carry them
    return true;
}

CardRoadOutcome MakeOwnerCard(const Owner& owner, const QString& operatorName, bool changeKeys,
    const IssueCancelledQuestion& cancelled, const CardProgress& progress, const QString& port,
    const std::optional<CardUid>& card)
{
    CardRoadOutcome out;
    if (owner.number <= 0) {
        out.caption = QStringLiteral("制卡提示");
        out.message = QStringLiteral("用户信息出现异常！错误:卡号为空值");
        return out;
    }
    if (!owner.limits.active && !(cancelled && cancelled()))
        return out;
    CardBookkeeping record
        = IssueRecords::issueBookkeeping(IssueRecords::ownerIssueRecord(owner, operatorName));
    record.kind = QStringLiteral("用户卡");
    record.target = QStringLiteral("用户 %1 %2").arg(owner.number).arg(owner.name);
    return makeCard(
        [&owner, &card](const LocalSettings& settings, CardImage& image, QString* error) {
            return BuildOwnerCardWithAddresses(settings, owner, image, error, card);
        },
        changeKeys, progress, record, port);
}
