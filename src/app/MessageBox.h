#pragma once
// Every message box of the program goes through this class. Tests switch it to recording
// mode: each box is recorded (caption, text) instead of shown and answered with the next
// queued answer.

#include <QList>
#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

class MessageBox {
public:
    enum Button { NoButton = 0, Ok = 1, Yes = 2, No = 4 };
    enum class Icon { Information, Warning, Question };

    struct Record {
        QString caption;
        QString text;
        bool operator==(const Record& other) const { return caption == other.caption && text == other.text; }
    };

    // A box with one OK button.
    static Button information(QWidget* parent, const QString& caption, const QString& text);
    static Button warning(QWidget* parent, const QString& caption, const QString& text);
    // A box with the buttons Yes and No; returns Yes or No.
    static Button question(QWidget* parent, const QString& caption, const QString& text);
    // An unexpected database failure, with the layer's error text.
    static void databaseError(QWidget* parent, const QString& error);

    // Recording mode: boxes are not shown. A box takes the next queued answer; with none
    // queued an OK box answers Ok and a Yes/No box answers No.
    static void setRecording(bool on);
    static bool isRecording();
    static void setNextAnswer(Button answer);
    // The boxes recorded since the last call, in order; the record is cleared.
    static QList<Record> takeRecords();

    // The box as it is shown, wide enough that the window's title bar shows the whole caption
    // next to its buttons. Buttons "确定", or "是" and "否" (the default and the escape button).
    static std::unique_ptr<QMessageBox> createBox(
        QWidget* parent, Icon icon, const QString& caption, const QString& text, bool yesNo);

private:
    static Button show(QWidget* parent, Icon icon, const QString& caption, const QString& text, bool yesNo);
};
