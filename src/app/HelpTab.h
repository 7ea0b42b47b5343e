#pragma once
// The main tab "帮助" (kept hidden): points at the help file in the working folder.

#include <QWidget>

class HelpTab : public QWidget {
    Q_OBJECT

public:
    explicit HelpTab(QWidget* parent = nullptr);
};
