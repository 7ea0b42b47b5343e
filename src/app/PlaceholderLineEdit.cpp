#include "app/PlaceholderLineEdit.h"

PlaceholderLineEdit::PlaceholderLineEdit(const QString& name, const QString& hint, QWidget* parent)
    : QLineEdit(hint, parent)
    , m_hint(hint)
{
    setObjectName(name);
}

void PlaceholderLineEdit::mouseDown()
{
    if (text() == m_hint)
        clear();
}

void PlaceholderLineEdit::mouseLeave()
{
    if (text().isEmpty())
        setText(m_hint);
}

void PlaceholderLineEdit::mousePressEvent(QMouseEvent* event)
{
    mouseDown();
    QLineEdit::mousePressEvent(event);
}

void PlaceholderLineEdit::leaveEvent(QEvent* event)
{
    mouseLeave();
    QLineEdit::leaveEvent(event);
}
