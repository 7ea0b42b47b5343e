#pragma once
// The main tab "发卡记录": the issue records with search, delete, tick all and export.

#include "app/TabContext.h"

#include <QWidget>

class IssueRecordTab : public QWidget {
    Q_OBJECT

public:
    explicit IssueRecordTab(const TabContext& context, QWidget* parent = nullptr);

private:
    TabContext m_context;
};
