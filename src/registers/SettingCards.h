#pragma once
// The setting cards as commands: the card's image from the controls' values, who may make it,
// the checks its values must pass before a card is written, the cards that answer with texts
// of their own, and the settings a card carries, written back to the config row in one
// transaction once the card was written (a card that failed changes no setting). The windows
// and liftcard-cli both make setting cards from here.

#include "cards/FloorControlCards.h"
#include "cards/FunctionCards.h"
#include "cards/RecordCards.h"
#include "cards/SectorCards.h"
#include "registers/CardRoad.h"

#include <QDateTime>
#include <QStringList>

struct SettingCard {
    // The image exactly as the card's builder leaves it.
    CardImageBuilder image;
    // What the values must pass before a card is made of them; false with *error.
    std::function<bool(QString* error)> check;
    // The settings the card carries; empty when it carries none.
    AfterCardWritten after;
    bool adminOnly = false;
    // The card's own texts for the results 0 to 4, shown with the caption "提示"; empty for
    // the usual texts with the caption "制卡提示".
    QStringList ownTexts;
    // A question (caption "提示") that must be answered Yes before anything is done; empty: none.
    QString question;

    // check, then image: what the card road builds.
    CardImageBuilder builder() const;
};

namespace SettingCards {

// Floor control; floorBits as ControlFloorBits gives them.
SettingCard immediateControl(bool mainFloor, const QString& floorBits);
SettingCard timedControl(const TimedControlInput& input);
SettingCard switchCard();
SettingCard controlDisable();

// Function and lock cards. The time card carries `at`, or the clock at the moment of making
// when `at` is not valid.
SettingCard functionCard1(bool propertyCpuCard, bool ownerDynamicCode);
SettingCard functionCard(const FunctionChoices& choices);
SettingCard clearCard(const std::array<bool, 6>& clearItems);
SettingCard numberLock();
SettingCard functionLock();
SettingCard timeCard(const QDateTime& at = QDateTime());
SettingCard dataWipe();

// The elevator number card of the elevator, as the register holds it (with the clock to set, when
// it is valid).
SettingCard elevatorNumberCard(const Elevator& elevator);

// Sector and factory cards.
SettingCard sectorSetting(const SectorKeyInput& input);
SettingCard sectorLock();
SettingCard factorySetting(const FactorySettingInput& input);

// Card-change and record cards.
SettingCard ownerCardChange(const OwnerCardChangeInput& input);
SettingCard propertyCardChange(const std::optional<int>& encryptionByte, bool unlimited);
SettingCard recordTransfer(const std::optional<int>& number);
SettingCard recordClear();

} // namespace SettingCards

// The card road for a setting card: its checks and image, the write, its settings written back
// after a good write (afterFailed when they could not be saved), and its own texts where it has
// them. port names a card issuer port to use instead of the configured one (empty: the
// configured one).
// Saves the settings a setting card's bookkeeping carries, in one transaction; false with *error.
bool saveCarriedSettings(const QJsonObject& data, QString* error = nullptr);

CardRoadOutcome makeSettingCard(const SettingCard& card, bool changeKeys, const CardProgress& progress = {},
    const QString& port = QString());
