#pragma once
// The one way a window makes a card: the administrator check where the command has one, the
// card road (fresh settings, the card's image, the write, the step after a good write) with
// the progress bar following it, the result in a box, the progress bar back to 0.
//
//     void ElevatorTab::makeTimeCard()
//     {
//         CardCommand::run(m_context, this, SettingCards::timeCard());
//     }
//
// Buttons that start a card or LAN bus command carry the property kProperty; the main window
// disables them while a card transaction runs.

#include "app/TabContext.h"
#include "registers/CardRoad.h"
#include "registers/SettingCards.h"

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QBoxLayout;
class QPushButton;
class QWidget;

namespace CardCommand {

enum class Rights { Anyone, AdminOnly };

// The dynamic property that marks a card command button.
inline constexpr char kProperty[] = "cardCommand";

// Runs the command and shows its outcome (caption "制卡提示" for a write's result, "提示" when it
// stopped before writing). An operator refused by the administrator check gets the refusal
// and an outcome with result -1 and no message; nothing is written then.
CardRoadOutcome run(const TabContext& context, QWidget* parent, const CardImageBuilder& build,
    Rights rights = Rights::Anyone, const AfterCardWritten& after = {});

// A card command that runs the card road itself, with questions or checks of its own before it
// (the owner card); it receives the state of "自动修改IC卡密码" and the progress bar.
using CardRoadRun = std::function<CardRoadOutcome(bool changeKeys, const CardProgress& progress)>;
// Runs such a command like the one above; an outcome without a message shows no box.
CardRoadOutcome run(const TabContext& context, QWidget* parent, const CardRoadRun& road);

// Marks a button as a card command button.
void markButton(QAbstractButton* button);
bool isMarked(const QAbstractButton* button);

// One button of a tab's command row.
struct CommandButton {
    const char* name; // objectName
    const char* caption; // UTF-8
    std::function<void()> handler;
    bool card; // a card command: marked
};
// The button, connected to its handler and marked when it is a card command.
QPushButton* button(QWidget* parent, const CommandButton& command);
// Adds one such button per command to the layout, in order.
void addButtons(QBoxLayout* layout, QWidget* parent, std::initializer_list<CommandButton> buttons);
// The command row under a tab's list: the buttons right-aligned, in order.
QWidget* buttonRow(QWidget* parent, std::initializer_list<CommandButton> buttons);

// A setting card, with its question, rights, checks, texts and the settings it carries; a
// question answered No does nothing more.
CardRoadOutcome run(const TabContext& context, QWidget* parent, const SettingCard& card);

} // namespace CardCommand
