#include "app/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace {

struct RecordingState {
    bool on = false;
    QQueue<MessageBox::Button> answers;
    QList<MessageBox::Record> records;
};

RecordingState& recording()
{
    static RecordingState state;
    return state;
}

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
    out.swap(recording().records);
    return out;
}

MessageBox::Button MessageBox::show(
    QWidget* parent, Icon icon, const QString& caption, const QString& text, bool yesNo)
{
    RecordingState& state = recording();
    if (state.on) {
        state.records.append({ caption, text });
        if (!state.answers.isEmpty())
            return state.answers.dequeue();
        return yesNo ? No : Ok;
    }

    QMessageBox box(toQtIcon(icon), caption, text, QMessageBox::NoButton, parent);
    if (yesNo) {
        box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QAbstractButton* noButton = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setDefaultButton(qobject_cast<QPushButton*>(noButton));
        box.setEscapeButton(noButton);
        box.exec();
        return box.clickedButton() == noButton ? No : Yes;
    }
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
    return Ok;
}
