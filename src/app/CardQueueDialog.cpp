#include "app/CardQueueDialog.h"

#include "app/Controls.h"
#include "app/MessageBox.h"
#include "registers/CardQueue.h"
#include "registers/Session.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("提示");
constexpr int kFlashMs = 500;

QString ownerLine(const Owner& owner)
{
    return QStringLiteral("用户 %1 %2").arg(owner.number).arg(owner.name);
}

QString flashStyle(bool written)
{
    return written ? QStringLiteral("background-color: #7ddc7d;")
                   : QStringLiteral("background-color: #f08080;");
}

} // namespace

CardQueueDialog::CardQueueDialog(const TabContext& context, const QVector<int>& ownerNumbers, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CardQueueDialog"));
    setWindowTitle(QStringLiteral("批量制卡"));
    m_queue = new CardQueue(ownerNumbers,
        CardQueue::Options(context.session.loginUser, context.changeKeys && context.changeKeys()), this);
    m_queue->setOverwriteQuestion(
        [this](const Owner& owner, int onCard) { return askOverwrite(ownerLine(owner), onCard); });
    m_queue->setCancelledQuestion([this](const Owner& owner) { return askCancelled(ownerLine(owner)); });

    m_owner = Controls::label(this, QString(), QStringLiteral("queueOwner"));
    m_instruction = Controls::label(this, QString(), QStringLiteral("queueInstruction"));
    m_instruction->setWordWrap(true);
    m_instruction->setMinimumHeight(40);
    m_counts = Controls::label(this, QString(), QStringLiteral("queueCounts"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("queueProgress"));
    m_progress->setRange(0, int(m_queue->items().size()));
    m_progress->setValue(0);
    m_cardProgress = new QProgressBar(this);
    m_cardProgress->setObjectName(QStringLiteral("queueCardProgress"));
    m_cardProgress->setRange(0, 100);
    m_list = Controls::reportList(this, QStringLiteral("queueList"), CardQueue::summaryHeads());
    const QVector<QStringList> rows = m_queue->summaryRows();
    for (const QStringList& row : rows)
        new QTreeWidgetItem(m_list, row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pause = Controls::button(this, QStringLiteral("queuePauseButton"), QStringLiteral("暂停"));
    m_skip = Controls::button(this, QStringLiteral("queueSkipButton"), QStringLiteral("跳过"));
    m_stop = Controls::button(this, QStringLiteral("queueStopButton"), QStringLiteral("停止"));
    m_export = Controls::button(this, QStringLiteral("queueExportButton"), QStringLiteral("导出到EXCEL"));
    m_exportTsv = Controls::button(this, QStringLiteral("queueExportTsvButton"), QStringLiteral("导出TSV"));
    QPushButton* close = Controls::button(this, QStringLiteral("queueCloseButton"), QStringLiteral("关闭"));
    for (QPushButton* b : { m_pause, m_skip, m_stop, m_export, m_exportTsv, close })
        buttons->addWidget(b);
    connect(m_pause, &QPushButton::clicked, this, &CardQueueDialog::togglePause);
    connect(m_skip, &QPushButton::clicked, this, &CardQueueDialog::skip);
    connect(m_stop, &QPushButton::clicked, this, &CardQueueDialog::stop);
    connect(m_export, &QPushButton::clicked, this, [this] { exportSummary(false); });
    connect(m_exportTsv, &QPushButton::clicked, this, [this] { exportSummary(true); });
    connect(close, &QPushButton::clicked, this, &CardQueueDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_owner);
    layout->addWidget(m_instruction);
    layout->addWidget(m_progress);
    layout->addWidget(m_cardProgress);
    layout->addWidget(m_counts);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(m_queue, &CardQueue::statusChanged, this, &CardQueueDialog::showStatus);
    connect(m_queue, &CardQueue::itemChanged, this, &CardQueueDialog::showItem);
    connect(m_queue, &CardQueue::ownerDone, this, &CardQueueDialog::markDone);
    connect(m_queue, &CardQueue::cardProgress, m_cardProgress, &QProgressBar::setValue);
    showStatus();
}

void CardQueueDialog::start()
{
    m_queue->start();
}

int CardQueueDialog::run()
{
    start();
    return exec();
}

void CardQueueDialog::togglePause()
{
    if (m_queue->state() == CardQueue::State::Paused)
        m_queue->resume();
    else
        m_queue->pause();
}

void CardQueueDialog::skip()
{
    m_queue->skip();
}

void CardQueueDialog::stop()
{
    m_queue->stop();
}

void CardQueueDialog::exportSummary(bool tsv)
{
    QString message;
    QString error;
    if (m_queue->exportSummary(tsv, QString(), &message, &error))
        MessageBox::information(this, kCaption, message);
    else
        MessageBox::warning(this, kCaption, error);
}

void CardQueueDialog::reject()
{
    m_queue->stop();
    QDialog::reject();
}

void CardQueueDialog::showStatus()
{
    const int index = m_queue->current();
    const bool finished = m_queue->state() == CardQueue::State::Finished;
    m_owner->setText(index >= 0 && !finished ? QStringLiteral("当前用户：%1 %2")
                                                   .arg(m_queue->items().at(index).number)
                                                   .arg(m_queue->items().at(index).name)
                                             : QString());
    m_instruction->setText(m_queue->instruction());
    m_counts->setText(QStringLiteral("已写 %1 张，失败 %2，剩余 %3")
                          .arg(m_queue->writtenCount())
                          .arg(m_queue->failedCount())
                          .arg(m_queue->leftCount()));
    m_progress->setValue(m_queue->writtenCount() + m_queue->failedCount());
    m_pause->setText(
        m_queue->state() == CardQueue::State::Paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
    for (QPushButton* b : { m_pause, m_skip, m_stop })
        b->setEnabled(!finished);
    m_export->setEnabled(finished);
    m_exportTsv->setEnabled(finished);
}

void CardQueueDialog::showItem(int index)
{
    QTreeWidgetItem* item = m_list->topLevelItem(index);
    const QStringList row = m_queue->summaryRows().value(index);
    if (!item)
        return;
    for (int c = 0; c < row.size(); ++c)
        item->setText(c, row.at(c));
    if (index == m_queue->current())
        m_list->scrollToItem(item);
    showStatus();
}

void CardQueueDialog::markDone(int index)
{
    const bool written = m_queue->items().at(index).result == CardQueueItem::Result::Written;
    m_instruction->setStyleSheet(flashStyle(written));
    QApplication::beep();
    QTimer::singleShot(kFlashMs, m_instruction, [label = m_instruction] { label->setStyleSheet(QString()); });
}

bool CardQueueDialog::askOverwrite(const QString& ownerText, int numberOnCard)
{
    return MessageBox::question(this, kCaption,
               QStringLiteral("此卡已是本小区用户 %1 的卡，是否改写为%2的卡?")
                   .arg(numberOnCard)
                   .arg(ownerText))
        == MessageBox::Yes;
}

bool CardQueueDialog::askCancelled(const QString& ownerText)
{
    return MessageBox::question(this, kCaption, ownerText + QStringLiteral("：此信息已注销，是否继续发卡?"))
        == MessageBox::Yes;
}
