#pragma once
// The dialog "未完成的制卡": the cards whose bookkeeping may be missing (journal entries left in
// 准备 or 已写卡), one row each, with "读卡核对" (the card on the reader is compared with what
// was written, then the bookkeeping is done), and for administrators "补记" (the bookkeeping
// without reading the card) and "作废" (the entry abandoned, kept for the record).

#include "app/TabContext.h"

#include <QDialog>

class QTreeWidget;

class CardJournalDialog : public QDialog {
    Q_OBJECT

public:
    explicit CardJournalDialog(const TabContext& context, QWidget* parent = nullptr);

    // Shows the dialog when entries are open (at start-up, after a card whose bookkeeping
    // failed); nothing when none is or the journal cannot be read.
    static void showWhenOpen(const TabContext& context, QWidget* parent);

    // Fills the list with the open entries; false (with the error shown) when it cannot be read.
    bool refresh();
    int rowCount() const;
    void verifyCard(); // "读卡核对"
    void complete(); // "补记"
    void drop(); // "作废"

private:
    // The selected entry's number; 0 with "请先选择一条制卡记录！" shown when none is.
    qint64 selectedEntry();
    // Shows the outcome of an action on the entry and lists the entries again.
    void finish(bool done, const QString& doneText, const QString& error);

    TabContext m_context;
    QTreeWidget* m_entries = nullptr;
};
