#pragma once
// "批量制卡": the card queue of the chosen owners with the dialog open. It shows the owner whose
// card is next, what to do now, a progress bar over the queue and the count done/failed, marks
// each card done with a flash and a beep, and offers pause, skip and stop; at the end the summary
// (written, failed with cause, left) stays listed and can be exported.

#include "app/TabContext.h"

#include <QDialog>

class CardQueue;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class CardQueueDialog : public QDialog {
    Q_OBJECT

public:
    CardQueueDialog(const TabContext& context, const QVector<int>& ownerNumbers, QWidget* parent = nullptr);

    CardQueue& queue() { return *m_queue; }

    // Starts the queue; run() also shows the dialog until it is closed.
    void start();
    int run();

    void togglePause(); // "暂停" / "继续"
    void skip(); // "跳过"
    void stop(); // "停止"
    void exportSummary(bool tsv); // "导出到EXCEL" / "导出TSV"

protected:
    void reject() override; // closing stops the queue first

private:
    void showStatus();
    void showItem(int index);
    // The flash (and beep) that marks an owner done: green for a card written, red otherwise.
    void markDone(int index);
    bool askOverwrite(const QString& ownerText, int numberOnCard);
    bool askCancelled(const QString& ownerText);

    CardQueue* m_queue = nullptr;
    QLabel* m_owner = nullptr;
    QLabel* m_instruction = nullptr;
    QLabel* m_counts = nullptr;
    QProgressBar* m_progress = nullptr; // over the queue
    QProgressBar* m_cardProgress = nullptr; // of the card being written
    QTreeWidget* m_list = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_exportTsv = nullptr;
};
