#include "app/HelpTab.h"

#include "app/Controls.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

HelpTab::HelpTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpTab"));
    QLabel* pointer = Controls::label(this,
        QStringLiteral("帮助文件：") + QDir::current().filePath(QStringLiteral("help.pdf")),
        QStringLiteral("WebBrowser1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pointer);
    layout->addStretch(1);
}
