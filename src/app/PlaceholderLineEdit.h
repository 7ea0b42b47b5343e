#pragma once
// A plain text edit that shows a hint as its text while it is empty: a mouse press on the
// hint empties the edit, and leaving an empty edit puts the hint back. A hint left in the
// edit counts as typed text.

#include <QLineEdit>

class PlaceholderLineEdit : public QLineEdit {
    Q_OBJECT

public:
    PlaceholderLineEdit(const QString& name, const QString& hint, QWidget* parent = nullptr);

    QString hint() const { return m_hint; }
    void restoreHint() { setText(m_hint); }

    void mouseDown();
    void mouseLeave();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_hint;
};
