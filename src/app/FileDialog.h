#pragma once
// Every file dialog of the program goes through this class. Tests queue the name the next
// dialog answers with instead of showing it.

#include <QString>

class QWidget;

class FileDialog {
public:
    // The file the operator chose to open; empty when the dialog was cancelled.
    static QString openFileName(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

    // The next dialog is not shown and answers with name (empty: cancelled).
    static void setNextFileName(const QString& name);
};
