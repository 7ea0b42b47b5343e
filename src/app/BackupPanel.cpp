/*
 * Lays out one group box with backup, restore, kept-count and about controls, and connects each to
 * a slot. Backup and restore pass two gates in order before touching Db: the session's
 * administrator flag, then the password prompt. Saving the kept count needs only the flag.
 * showSettings() must be called to load the stored count into the spin box, and a successful
 * restore emits databaseRestored.
 */
#include "app/BackupPanel.h"

#include "app/AdminCheck.h"
#include "app/AdminCheckDialog.h"
#include "app/Controls.h"
#include "app/FileDialog.h"
#include "app/MessageBox.h"
#include "db/Backup.h"
#include "db/Database.h"
#include "db/Settings.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

const QString kNotice = QStringLiteral("提示");

} // namespace

BackupPanel::BackupPanel(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("BackupPanel"));
    QGroupBox* box = Controls::group(this, QStringLiteral("数据备份"));
    auto* row = new QHBoxLayout(box);
    QPushButton* backup
        = Controls::button(box, QStringLiteral("backupDatabase"), QStringLiteral("备份数据库"));
    QPushButton* restore
        = Controls::button(box, QStringLiteral("restoreDatabase"), QStringLiteral("恢复数据库"));
    row->addWidget(backup);
    row->addWidget(restore);
    row->addSpacing(24);
    row->addWidget(Controls::label(box, QStringLiteral("每日自动备份保留份数（0为不备份）")));
    m_backupsKept = new QSpinBox(box);
    m_backupsKept->setObjectName(QStringLiteral("backupsKeptEdit"));
    // The upper bound of 9999 caps the stored count; 0 means no daily backup, as the label says.
    m_backupsKept->setRange(0, 9999);
    row->addWidget(m_backupsKept);
    QPushButton* save = Controls::button(box, QStringLiteral("backupsKeptSave"), QStringLiteral("保存"));
    row->addWidget(save);
    row->addStretch(1);
    QPushButton* about = Controls::button(box, QStringLiteral("aboutButton"), QStringLiteral("关于"));
    row->addWidget(about);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    // One prompt is created per panel and reused by both backup and restore.
    m_prompt = new AdminCheckDialog(context.session, this);
    connect(backup, &QPushButton::clicked, this, &BackupPanel::backupDatabase);
    connect(restore, &QPushButton::clicked, this, &BackupPanel::restoreDatabase);
    connect(save, &QPushButton::clicked, this, &BackupPanel::saveBackupsKept);
    connect(about, &QPushButton::clicked, this, &BackupPanel::showAbout);
}

void BackupPanel::showSettings()
{
    m_backupsKept->setValue(Settings::backupsKept());
}

bool BackupPanel::passAdminPrompt()
{
    // Short-circuit: an operator sees the refusal and is never asked for a password.
    return requireAdmin(m_context.session, this) && m_prompt->ask();
}

void BackupPanel::backupDatabase()
{
    if (!passAdminPrompt())
        return;
    QString path, error;
    // An empty QString is passed as the first argument, and the path of the written file comes
    // back in path.
    if (!Db::backup(QString(), &path, &error)) {
        MessageBox::warning(this, QStringLiteral("警告"), QStringLiteral("备份失败：") + error);
        return;
    }
    MessageBox::information(
        this, kNotice, QStringLiteral("数据库已备份到：\n") + QDir::toNativeSeparators(path));
}

void BackupPanel::restoreDatabase()
{
    if (!passAdminPrompt())
        return;
    const QString source = FileDialog::openFileName(this, QStringLiteral("选择要恢复的备份"),
        Db::backupFolder(), QStringLiteral("卡数据库备份 (*.db *.dump);;所有文件 (*)"));
    // An empty name means the file dialog was cancelled.
    if (source.isEmpty())
        return;
    QString error;
    // The file is checked before the confirmation, so the operator is never asked to confirm an
    // unusable file.
    if (!Db::checkRestoreFile(source, &error)) {
        MessageBox::warning(this, QStringLiteral("警告"), error + QStringLiteral("\n未恢复数据库。"));
        return;
    }
    if (MessageBox::question(this, kNotice,
            QStringLiteral("将用 %1 替换当前数据库，替换前先备份当前数据库。确定恢复吗?")
                .arg(QDir::toNativeSeparators(source)))
        != MessageBox::Yes)
        return;
    // On success, outcome.backupPath names where the database was saved before it was replaced.
    Db::RestoreOutcome outcome;
    if (!Db::restore(source, &outcome, &error)) {
        MessageBox::warning(this, QStringLiteral("警告"), QStringLiteral("恢复失败：") + error);
        return;
    }
    // The signal is sent only after restore reports success; a failed restore leaves every shown
    // list as it was.
    emit databaseRestored();
    MessageBox::information(this, kNotice,
        QStringLiteral("数据库已恢复。\n恢复前的数据库已备份到：\n")
            + QDir::toNativeSeparators(outcome.backupPath));
}

void BackupPanel::saveBackupsKept()
{
    if (!requireAdmin(m_context.session, this))
        return;
    QString error;
    // The spin box value is stored as it is, and a failed write is reported as a database error.
    if (!Settings::setBackupsKept(m_backupsKept->value(), &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    MessageBox::information(this, kNotice, QStringLiteral("保存成功!"));
}

QString BackupPanel::aboutText()
{
    // QStringLiteral wraps LIFTCARD_VERSION, so that macro has to expand to a string literal at
    // compile time.
    return QStringLiteral("电梯IC卡发卡管理系统\n版本：%1\n数据库：%2")
        .arg(QStringLiteral(LIFTCARD_VERSION), QDir::toNativeSeparators(Db::filePath()));
}

void BackupPanel::showAbout()
{
    MessageBox::information(this, QStringLiteral("关于"), aboutText());
}
