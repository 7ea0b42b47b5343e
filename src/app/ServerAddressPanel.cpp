#include "app/ServerAddressPanel.h"

#include "app/Controls.h"
#include "app/MessageBox.h"
#include "cards/Records.h"
#include "registers/RemoteControl.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ServerAddressPanel::ServerAddressPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ServerAddressPanel"));
    QGroupBox* box = Controls::group(this, QStringLiteral("服务器设置"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(Controls::label(box, QStringLiteral("服务器地址")));
    m_address = Controls::edit(box, QStringLiteral("serverAddressEdit"));
    m_address->setPlaceholderText(QStringLiteral("主机:端口，留空则不连接服务器"));
    row->addWidget(m_address, 1);
    QPushButton* save = Controls::button(box, QStringLiteral("serverAddressSave"), QStringLiteral("保存"));
    row->addWidget(save);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    connect(save, &QPushButton::clicked, this, &ServerAddressPanel::saveAddress);
}

void ServerAddressPanel::showSettings(const LocalSettings& settings)
{
    m_address->setText(settings.serverAddress);
}

void ServerAddressPanel::saveAddress()
{
    const QString address = m_address->text().trimmed();
    QString error;
    if (!RemoteControl::saveServerAddress(address, &error)) {
        MessageBox::information(this, QStringLiteral("提示"), error);
        return;
    }
    MessageBox::information(this, QStringLiteral("提示"), QStringLiteral("保存成功!"));
    emit serverAddressSaved(address);
}
