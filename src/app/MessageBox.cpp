/*
 * Routes every message box of the program through one show function. In recording mode the box is
 * only logged as caption and text and answered from a queue. Otherwise a QMessageBox built by
 * createBox runs modally and its clicked button is mapped back to Ok, Yes or No. All calls share
 * one recording state, a function-local static. Tests switch recording on with setRecording, queue
 * answers with setNextAnswer, then collect the boxes with takeRecords.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace {

// Room for the window icon and the minimise, maximise and close buttons of a title bar.
constexpr int kTitleBarButtonsWidth = 160;

// The one recording state: whether boxes are logged instead of shown, the answers still queued,
// and the boxes logged since the last takeRecords.
struct RecordingState {
    bool on = false;
    QQueue<MessageBox::Button> answers;
    QList<MessageBox::Record> records;
};

RecordingState& recording()
{
    // Created on first use and shared by every MessageBox call for the rest of the run.
    static RecordingState state;
    return state;
}

// Information and any value not named in the switch both reach the return after it.
QMessageBox::Icon toQtIcon(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBox::Icon::Question:
        return QMessageBox::Question;
    case MessageBox::Icon::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

MessageBox::Button MessageBox::information(QWidget* parent, const QString& caption, const QString& text)
{
    return show(parent, Icon::Information, caption, text, false);
}

MessageBox::Button MessageBox::warning(QWidget* parent, const QString& caption, const QString& text)
{
    return show(parent, Icon::Warning, caption, text, false);
}

MessageBox::Button MessageBox::question(QWidget* parent, const QString& caption, const QString& text)
{
    return show(parent, Icon::Question, caption, text, true);
}

void MessageBox::databaseError(QWidget* parent, const QString& error)
{
    warning(parent, QStringLiteral("警告"), QStringLiteral("数据库操作失败：\n") + error);
}

void MessageBox::setRecording(bool on)
{
    // Switching either way drops queued answers and logged boxes, so each recording run starts
    // empty.
    recording().on = on;
    recording().answers.clear();
    recording().records.clear();
}

bool MessageBox::isRecording()
{
    return recording().on;
}

void MessageBox::setNextAnswer(Button answer)
{
    recording().answers.enqueue(answer);
}

QList<MessageBox::Record> MessageBox::takeRecords()
{
    QList<Record> out;
    // The swap hands back every logged box in order and leaves the store empty in one step.
    out.swap(recording().records);
    return out;
}

MessageBox::Button MessageBox::show(
    QWidget* parent, Icon icon, const QString& caption, const QString& text, bool yesNo)
{
    RecordingState& state = recording();
    if (state.on) {
        // The box is logged before its answer is chosen. A queued answer is returned as it is,
        // even when it does not fit the box, for example Yes for an information box.
        state.records.append({ caption, text });
        if (!state.answers.isEmpty())
            return state.answers.dequeue();
        return yesNo ? No : Ok;
    }

    // The unique_ptr deletes the box when show returns; exec blocks until the box is closed.
    const std::unique_ptr<QMessageBox> box = createBox(parent, icon, caption, text, yesNo);
    box->exec();
    if (!yesNo)
        return Ok;
    // 否 is the escape button, so it and the Escape key give No; 是 gives Yes.
    return box->clickedButton() == box->escapeButton() ? No : Yes;
}

std::unique_ptr<QMessageBox> MessageBox::createBox(
    QWidget* parent, Icon icon, const QString& caption, const QString& text, bool yesNo)
{
    // NoButton keeps Qt's standard buttons out, so only the buttons added below appear.
    auto box = std::make_unique<QMessageBox>(toQtIcon(icon), caption, text, QMessageBox::NoButton, parent);
    if (yesNo) {
        box->addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QAbstractButton* noButton = box->addButton(QStringLiteral("否"), QMessageBox::NoRole);
        // 否 is the default, so Enter on a question answers No.
        box->setDefaultButton(qobject_cast<QPushButton*>(noButton));
        box->setEscapeButton(noButton);
    } else {
        box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    }
    // A box sizes itself to its text; a short text would leave the caption cut ("制…"). A row
    // as wide as the caption plus the title bar's icon and buttons keeps it whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        // For example, a caption 100 pixels wide in the title-bar font gives 100 * 3 / 2 + 160 =
        // 310 pixels.
        const int width = title.horizontalAdvance(caption) * 3 / 2 + kTitleBarButtonsWidth;
        // The spacer goes in a new last row spanning every column; its minimum width forces the
        // whole box to at least that width.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
            0, 1, grid->columnCount());
    }
    return box;
}
