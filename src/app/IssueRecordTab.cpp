#include "app/IssueRecordTab.h"

#include "app/AdminCheck.h"
#include "app/Controls.h"
#include "app/IssueRecordModel.h"
#include "app/ListSort.h"
#include "app/MessageBox.h"
#include "registers/IssueRecords.h"
#include "registers/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString kNotice = QStringLiteral("提示");
} // namespace

IssueRecordTab::IssueRecordTab(const TabContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("IssueRecordTab"));
    auto* search = new QHBoxLayout;
    m_searchField
        = Controls::chooser(this, QStringLiteral("spSkinComboBox1"), IssueRecords::searchFieldNames(), 0);
    m_searchText = Controls::edit(this, QStringLiteral("spSkinEdit3"));
    search->addWidget(m_searchField);
    search->addWidget(Controls::label(this, QStringLiteral("    内容    ")));
    search->addWidget(m_searchText, 1);
    QPushButton* find = Controls::button(this, QStringLiteral("spSkinButton6"), QStringLiteral("查询"));
    QPushButton* all = Controls::button(this, QStringLiteral("spSkinButton5"), QStringLiteral("显示全部"));
    search->addWidget(find);
    search->addWidget(all);

    m_list = Controls::reportView(this, QStringLiteral("spSkinListView1"), IssueRecords::listHeads());
    QAbstractItemModel* placeholder = m_list->model();
    m_model = new IssueRecordModel(m_list);
    m_list->setModel(m_model);
    delete placeholder;
    m_list->header()->setSectionsClickable(true);
    Controls::fitDateTimeColumn(m_list, IssueRecordModel::CreatedColumn);

    auto* buttons = new QHBoxLayout;
    m_tickAll = Controls::checkBox(this, QStringLiteral("spSkinCheckRadioBox9"), QStringLiteral("全选"));
    buttons->addWidget(m_tickAll);
    buttons->addStretch(1);
    QPushButton* remove = Controls::button(this, QStringLiteral("spSkinButton4"), QStringLiteral("删除记录"));
    QPushButton* save
        = Controls::button(this, QStringLiteral("spSkinButton34"), QStringLiteral("导出到EXCEL"));
    buttons->addWidget(remove);
    buttons->addWidget(save);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &IssueRecordTab::search);
    connect(m_searchText, &QLineEdit::returnPressed, this, &IssueRecordTab::search);
    connect(all, &QPushButton::clicked, this, &IssueRecordTab::showAll);
    connect(remove, &QPushButton::clicked, this, &IssueRecordTab::deleteTicked);
    connect(save, &QPushButton::clicked, this, &IssueRecordTab::exportList);
    connect(m_tickAll, &QCheckBox::clicked, this, &IssueRecordTab::tickAll);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &IssueRecordTab::sortByColumn);
    // Cards issued meanwhile join whatever the list shows.
    connect(IssueRecords::notifier(), &IssueRecordNotifier::recordAdded, m_model, &IssueRecordModel::append);
    // Rows are read while the list paints; a failure is shown after the painting.
    connect(
        m_model, &IssueRecordModel::readFailed, this,
        [this](const QString& error) { MessageBox::databaseError(this, error); }, Qt::QueuedConnection);
}

void IssueRecordTab::FillIssueList()
{
    QVector<qint64> keys;
    QString error;
    if (!IssueRecords::allKeys(keys, &error))
        MessageBox::databaseError(this, error);
    m_model->setKeys(keys);
}

void IssueRecordTab::showAll()
{
    FillIssueList();
}

void IssueRecordTab::search()
{
    const QString text = m_searchText->text();
    QVector<qint64> found;
    QString error;
    if (!IssueRecords::searchKeys(
            IssueRecords::SearchField(m_searchField->currentIndex()), text, found, &error)) {
        if (text.isEmpty())
            MessageBox::information(this, kNotice, error);
        else
            MessageBox::databaseError(this, error);
        return;
    }
    m_model->setKeys(found);
}

void IssueRecordTab::deleteTicked()
{
    if (!requireAdmin(m_context.session, this))
        return;
    const QVector<qint64> keys = m_model->tickedKeys();
    if (keys.isEmpty())
        return;
    QString error;
    if (!IssueRecords::remove(keys, nullptr, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    m_model->removeKeys(keys);
}

void IssueRecordTab::tickAll(bool ticked)
{
    m_model->tickAll(ticked);
}

void IssueRecordTab::exportList()
{
    QVector<IssueRecord> records;
    QString message;
    QString error;
    if (!m_model->records(records, &error))
        MessageBox::databaseError(this, error);
    else if (IssueRecords::exportList(records, false, QString(), &message, &error))
        MessageBox::information(this, kNotice, message);
    else
        MessageBox::warning(this, kNotice, error);
}

void IssueRecordTab::sortByColumn(int column)
{
    bool& ascending = m_context.session.sortAscending;
    QString error;
    if (!m_model->sortByColumn(column, ascending, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    ListSort::showSortIndicator(m_list, column, ascending);
    ascending = !ascending;
}
