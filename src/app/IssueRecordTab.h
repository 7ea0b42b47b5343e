#pragma once
// The main tab "发卡记录": the issue records with search, delete, tick all and export.

#include "app/TabContext.h"

#include <QWidget>

class IssueRecordModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeView;

class IssueRecordTab : public QWidget {
    Q_OBJECT

public:
    explicit IssueRecordTab(const TabContext& context, QWidget* parent = nullptr);

    // Shows every record in table order.
    void FillIssueList();

    void showAll(); // "显示全部"
    void search(); // "查询": the records whose chosen field equals the text
    void deleteTicked(); // "删除记录", administrators only
    void tickAll(bool ticked); // "全选"
    void exportList(); // "导出到EXCEL"
    void sortByColumn(int column);

    IssueRecordModel* model() const { return m_model; }

private:
    TabContext m_context;
    IssueRecordModel* m_model = nullptr;
    QTreeView* m_list = nullptr; // spSkinListView1
    QComboBox* m_searchField = nullptr; // spSkinComboBox1
    QLineEdit* m_searchText = nullptr; // spSkinEdit3
    QCheckBox* m_tickAll = nullptr; // spSkinCheckRadioBox9
};
