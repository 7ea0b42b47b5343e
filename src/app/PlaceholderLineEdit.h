#pragma once
// A plain text edit that shows a hint while it is empty. The hint is drawn as a placeholder, in
// grey, and is never the edit's text: an edit the operator has not touched is empty.

#include <QLineEdit>

class PlaceholderLineEdit : public QLineEdit {
    Q_OBJECT

public:
    enum class Echo { Plain, Password };

    PlaceholderLineEdit(
        const QString& name, const QString& hint, QWidget* parent = nullptr, Echo echo = Echo::Plain);
};
