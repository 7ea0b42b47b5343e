/*
 * Lets the operator move property cards between an active list and a cancelled list, then write
 * the cancel card. Each showing reloads both lists from the register. The arrow buttons only move
 * ticked rows from one widget to the other, so nothing is stored until "制卡". That button reads the
 * numbers of both lists from the widgets and hands them to the card command. The builder gets the
 * cancelled numbers, and the recorder gets both lists and reports progress to the shared progress
 * bar when there is one.
 */
#include "app/PropertyCancelDialog.h"

#include "app/CardCommand.h"
#include "app/Controls.h"
#include "app/MessageBox.h"
#include "registers/PropertyRegister.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* cardList(QWidget* parent, const QString& name)
{
    return Controls::reportList(parent, name, { QStringLiteral("编号"), QStringLiteral("持卡人姓名") });
}

void addRow(QTreeWidget* list, const QString& number, const QString& name)
{
    // Every row is made tickable and starts unticked; moveTicked reads this tick to decide which
    // rows go.
    auto* item = new QTreeWidgetItem(list, { number, name });
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
}

// Moves every ticked row, walking from the last to the first, to the end of the other list.
void moveTicked(QTreeWidget* from, QTreeWidget* to)
{
    // Walking backwards keeps the indices of rows not yet visited valid while rows are taken out;
    // walking forwards, taking row 2 would shift row 3 into index 2 and skip it. The moved rows
    // arrive in reverse order: ticked rows A then B land as B, A.
    for (int row = from->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem* item = from->topLevelItem(row);
        if (item->checkState(0) != Qt::Checked)
            continue;
        addRow(to, item->text(0), item->text(1));
        // takeTopLevelItem only detaches the item from the list, so it is deleted here; its copy
        // is already in the other list.
        delete from->takeTopLevelItem(row);
    }
}

// The numbers as the register reads them: a card without one becomes kNotANumber, which the
// cancel card refuses.
QVector<int> numbers(const QTreeWidget* list)
{
    QVector<int> out;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        out << PropertyRegister::numberFromText(list->topLevelItem(row)->text(0));
    return out;
}

} // namespace

PropertyCancelDialog::PropertyCancelDialog(const TabContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("PropertyCancelDialog"));
    setWindowTitle(QStringLiteral("物业卡"));
    setModal(true);

    QGroupBox* left = Controls::group(this, QStringLiteral("物业卡列表"));
    m_active = cardList(left, QStringLiteral("videodevinfolist"));
    (new QVBoxLayout(left))->addWidget(m_active);
    QGroupBox* right = Controls::group(this, QStringLiteral("已注销物业卡列表"));
    m_cancelled = cardList(right, QStringLiteral("yzxwycardlv"));
    (new QVBoxLayout(right))->addWidget(m_cancelled);

    QPushButton* cancelCards
        = Controls::button(this, QStringLiteral("spSkinButton3"), QStringLiteral("注销>>"));
    QPushButton* restore = Controls::button(this, QStringLiteral("spSkinButton4"), QStringLiteral("<<恢复"));
    QPushButton* card = Controls::button(this, QStringLiteral("spSkinButton1"), QStringLiteral("制卡"));
    CardCommand::markButton(card);
    QPushButton* close = Controls::button(this, QStringLiteral("spSkinButton2"), QStringLiteral("取消"));
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(cancelCards);
    middle->addWidget(restore);
    middle->addStretch(1);
    middle->addWidget(card);
    middle->addWidget(close);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left, 1);
    layout->addLayout(middle);
    layout->addWidget(right, 1);
    resize(640, 420);

    connect(cancelCards, &QPushButton::clicked, this, &PropertyCancelDialog::cancelTicked);
    connect(restore, &QPushButton::clicked, this, &PropertyCancelDialog::restoreTicked);
    connect(card, &QPushButton::clicked, this, &PropertyCancelDialog::makeCancelCard);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void PropertyCancelDialog::showEvent(QShowEvent* event)
{
    // The lists are refilled before the base class shows the dialog, so every opening starts from
    // the register and drops any moves that were never written.
    prepareToShow();
    QDialog::showEvent(event);
}

void PropertyCancelDialog::prepareToShow()
{
    m_active->clear();
    m_cancelled->clear();
    QVector<PropertyCard> cancelled, active;
    QString error;
    // A failed read is reported, yet the loops below still list whatever rows the two vectors
    // hold.
    if (!PropertyRegister::cancelLists(cancelled, active, &error))
        MessageBox::databaseError(this, error);
    for (const PropertyCard& c : active)
        addRow(m_active, numberText(c.number), c.name);
    for (const PropertyCard& c : cancelled)
        addRow(m_cancelled, numberText(c.number), c.name);
}

void PropertyCancelDialog::cancelTicked()
{
    moveTicked(m_active, m_cancelled);
}

void PropertyCancelDialog::restoreTicked()
{
    moveTicked(m_cancelled, m_active);
}

void PropertyCancelDialog::makeCancelCard()
{
    // Read from the widgets at the moment of "制卡", so moves made in this session count even though
    // nothing was stored for them.
    const QVector<int> cancelled = numbers(m_cancelled);
    const QVector<int> active = numbers(m_active);
    QProgressBar* bar = m_context.progressBar;
    // Anyone may make this card. The builder sees only the cancelled numbers, and the recorder
    // gets both lists so that it can store the flags of each.
    const CardRoadOutcome outcome = CardCommand::run(m_context, this,
        PropertyRegister::cancelCardBuilder(cancelled), CardCommand::Rights::Anyone,
        PropertyRegister::cancelledFlagsRecorder(cancelled, active, [bar](int value) {
            if (bar)
                bar->setValue(value);
        }));
    // A list the card cannot carry is refused before the card issuer is asked: the lists stay
    // open for the operator to correct.
    if (outcome.result >= 0)
        accept();
}
