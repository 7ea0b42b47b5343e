/*
 * Sets the object name and the grey hint, and masks the typed text when Echo::Password is asked
 * for.
 */
#include "app/PlaceholderLineEdit.h"

PlaceholderLineEdit::PlaceholderLineEdit(const QString& name, const QString& hint, QWidget* parent, Echo echo)
    : QLineEdit(parent)
{
    setObjectName(name);
    setPlaceholderText(hint);
    if (echo == Echo::Password)
        setEchoMode(QLineEdit::Password);
}
