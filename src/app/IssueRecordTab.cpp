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
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString kNotice = QStringLiteral("提示");
// A short export finishes before its progress would be shown.
constexpr int kProgressDelayMs = 500;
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
    // Cards issued meanwhile join the list when it shows them.
    connect(IssueRecords::notifier(), &IssueRecordNotifier::recordAdded, this, [this] {
        QString error;
        if (!m_model->refresh(&error))
            MessageBox::databaseError(this, error);
    });
    // Rows are read while the list paints; a failure is shown after the painting.
    connect(
        m_model, &IssueRecordModel::readFailed, this,
        [this](const QString& error) { MessageBox::databaseError(this, error); }, Qt::QueuedConnection);
}

void IssueRecordTab::FillIssueList()
{
    QString error;
    if (!m_model->show(IssueRecordQuery(), &error))
        MessageBox::databaseError(this, error);
}

void IssueRecordTab::showAll()
{
    FillIssueList();
}

void IssueRecordTab::search()
{
    const QString text = m_searchText->text();
    IssueRecordQuery query;
    QString error;
    if (!IssueRecords::searchQuery(
            IssueRecords::SearchField(m_searchField->currentIndex()), text, &query, &error)) {
        MessageBox::information(this, kNotice, error);
        return;
    }
    if (!m_model->show(query, &error))
        MessageBox::databaseError(this, error);
}

void IssueRecordTab::deleteTicked()
{
    if (!requireAdmin(m_context.session, this))
        return;
    QVector<qint64> keys;
    QString error;
    if (!m_model->tickedKeys(keys, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    if (keys.isEmpty())
        return;
    if (!IssueRecords::remove(keys, nullptr, &error)) {
        MessageBox::databaseError(this, error);
        return;
    }
    if (!m_model->refresh(&error))
        MessageBox::databaseError(this, error);
}

void IssueRecordTab::tickAll(bool ticked)
{
    m_model->tickAll(ticked);
}

void IssueRecordTab::exportList()
{
    QProgressDialog progress(QStringLiteral("正在导出发卡记录..."), QStringLiteral("取消"), 0, 0, this);
    progress.setWindowTitle(kNotice);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    QString message;
    QString error;
    const IssueRecords::ExportResult result = IssueRecords::exportList(
        m_model->query(), false, QString(), &message, &error, [&progress](qint64 written, qint64 total) {
            progress.setMaximum(int(total));
            progress.setValue(int(written)); // lets the window answer the cancel button
            return !progress.wasCanceled();
        });
    progress.reset();
    if (result == IssueRecords::ExportResult::Written)
        MessageBox::information(this, kNotice, message);
    else if (result == IssueRecords::ExportResult::Failed)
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
