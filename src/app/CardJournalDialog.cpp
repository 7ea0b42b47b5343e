#include "app/CardJournalDialog.h"

#include "app/AdminCheck.h"
#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/MessageBox.h"
#include "registers/CardJournal.h"
#include "registers/Session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

CardJournalDialog::CardJournalDialog(const TabContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("CardJournalDialog"));
    setWindowTitle(QStringLiteral("未完成的制卡"));
    m_entries = Controls::reportList(this, QStringLiteral("journalList"), CardJournal::listHeads());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_entries);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CardCommand::addButtons(buttons, this,
        { { "verifyButton", "读卡核对", [this] { verifyCard(); }, true },
            { "completeButton", "补记", [this] { complete(); }, false },
            { "dropButton", "作废", [this] { drop(); }, false },
            { "closeButton", "关闭", [this] { accept(); }, false } });
    layout->addLayout(buttons);
    resize(640, 320);
}

void CardJournalDialog::showWhenOpen(const TabContext& context, QWidget* parent)
{
    CardJournalDialog dialog(context, parent);
    if (dialog.refresh() && dialog.rowCount() > 0)
        dialog.exec();
}

bool CardJournalDialog::refresh()
{
    m_entries->clear();
    QVector<CardJournal::Entry> entries;
    QString error;
    if (!CardJournal::list(false, entries, &error)) {
        MessageBox::databaseError(this, error);
        return false;
    }
    for (const CardJournal::Entry& entry : entries) {
        auto* item = new QTreeWidgetItem(m_entries, CardJournal::cells(entry));
        item->setData(0, Qt::UserRole, entry.id);
        item->setToolTip(4, entry.detail); // what failed, as it was said
    }
    return true;
}

int CardJournalDialog::rowCount() const
{
    return m_entries->topLevelItemCount();
}

qint64 CardJournalDialog::selectedEntry()
{
    const QTreeWidgetItem* item = m_entries->currentItem();
    if (!item) {
        MessageBox::information(this, kCaption, QStringLiteral("请先选择一条制卡记录！"));
        return 0;
    }
    return item->data(0, Qt::UserRole).toLongLong();
}

void CardJournalDialog::finish(bool done, const QString& doneText, const QString& error)
{
    MessageBox::information(this, kCaption, done ? doneText : error);
    refresh();
}

void CardJournalDialog::verifyCard()
{
    const qint64 id = selectedEntry();
    if (id == 0)
        return;
    QString error;
    const bool done = CardJournal::verifyAndComplete(id, QString(), &error);
    finish(done, QStringLiteral("卡上的数据与制卡记录相符，已补记"), error);
}

void CardJournalDialog::complete()
{
    if (!requireAdmin(m_context.session, this))
        return;
    const qint64 id = selectedEntry();
    if (id == 0)
        return;
    QString error;
    const bool done = CardJournal::complete(id, &error);
    finish(done, QStringLiteral("已补记"), error);
}

void CardJournalDialog::drop()
{
    if (!requireAdmin(m_context.session, this))
        return;
    const qint64 id = selectedEntry();
    if (id == 0)
        return;
    if (MessageBox::question(this, kCaption, QStringLiteral("作废后不再补记，记录仍然保留。确定作废吗？"))
        != MessageBox::Yes)
        return;
    QString error;
    const bool done = CardJournal::drop(id, &error);
    finish(done, QStringLiteral("已作废"), error);
}
