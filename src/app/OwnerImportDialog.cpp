/*
 * Reads a spreadsheet or text file into an import source, lists each of its columns with its
 * header and a list box for the owner field it maps to, and runs the dry run again after every
 * change so the import button is enabled only while the dry run is ok. importFile resets the
 * state, reads the file with detection, fills the table and runs the dialog modally. Choosing
 * another encoding reads the file again and rebuilds the table. importOwners writes the source and
 * accepts the dialog on success; on failure it shows the error and checks the rows again.
 */
#include "app/OwnerImportDialog.h"

#include "app/Controls.h"
#include "app/MessageBox.h"
#include "sheets/Sheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kLeftOut = QStringLiteral("不导入");

// The encodings offered for a text file, as OwnerImport::open takes them ("" detects).
const QStringList kEncodings { QString(), QStringLiteral("UTF-8"), QStringLiteral("GB18030") };

} // namespace

OwnerImportDialog::OwnerImportDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OwnerImportDialog"));
    setWindowTitle(QStringLiteral("导入业主"));
    resize(720, 560);
    // The chooser's entries are in the same order as kEncodings, so readFile turns the chosen
    // index into the encoding name by position; entry 0 is automatic detection.
    m_encoding = Controls::chooser(this, QStringLiteral("ownerImportEncoding"),
        { QStringLiteral("自动识别"), QStringLiteral("UTF-8"), QStringLiteral("GB18030（GBK）") }, 0);
    m_columns = new QTableWidget(0, 3, this);
    m_columns->setObjectName(QStringLiteral("ownerImportColumns"));
    m_columns->setHorizontalHeaderLabels(
        { QStringLiteral("列"), QStringLiteral("表头"), QStringLiteral("导入为") });
    m_columns->horizontalHeader()->setStretchLastSection(true);
    m_columns->verticalHeader()->hide();
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("ownerImportReport"));
    m_report->setReadOnly(true);
    m_import = Controls::button(this, QStringLiteral("ownerImportRun"), QStringLiteral("导入"));
    QPushButton* cancel = Controls::button(this, QStringLiteral("ownerImportCancel"), QStringLiteral("取消"));
    // The table is rebuilt only when the file was read again; when reading fails, the refusal is
    // shown and showColumns is skipped.
    connect(m_encoding, &QComboBox::activated, this, [this] {
        if (readFile())
            showColumns();
    });
    connect(m_import, &QPushButton::clicked, this, &OwnerImportDialog::importOwners);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(Controls::label(this, QStringLiteral("文本编码")));
    encodingRow->addWidget(m_encoding);
    encodingRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_import);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(encodingRow);
    layout->addWidget(Controls::label(this, QStringLiteral("各列导入为")));
    layout->addWidget(m_columns, 3);
    layout->addWidget(Controls::label(this, QStringLiteral("检查结果")));
    layout->addWidget(m_report, 2);
    layout->addLayout(buttons);
}

bool OwnerImportDialog::importFile(const QString& path)
{
    m_path = path;
    m_imported = false;
    // The dialog may be kept and reused for another file, so each import starts again from
    // automatic detection and from m_imported false.
    m_encoding->setCurrentIndex(0);
    if (!readFile())
        return false;
    showColumns();
    // exec returns after accept or reject; only importOwners sets m_imported, so cancelling or
    // closing the dialog returns false.
    exec();
    return m_imported;
}

bool OwnerImportDialog::readFile()
{
    QString error;
    if (OwnerImport::open(m_path, kEncodings.value(m_encoding->currentIndex()), &m_source, &error))
        return true;
    MessageBox::warning(this, kNotice, error);
    return false;
}

void OwnerImportDialog::showColumns()
{
    // Only a text file has an encoding to choose.
    m_encoding->setEnabled(!m_source.sheet.encoding.isEmpty());
    const QStringList choices = OwnerImport::headChoices();
    m_columns->setRowCount(int(m_source.headers.size()));
    for (int c = 0; c < m_source.headers.size(); ++c) {
        m_columns->setItem(c, 0, new QTableWidgetItem(Sheets::columnName(c)));
        m_columns->setItem(c, 1, new QTableWidgetItem(m_source.headers.at(c)));
        auto* head = new QComboBox(m_columns);
        head->addItem(kLeftOut);
        // The first entry of headChoices stands for a column left out and is shown as kLeftOut;
        // the rest are added in order, so a list box index equals an index into headChoices, which
        // chooseHead relies on.
        head->addItems(choices.mid(1));
        // A head that headChoices lacks gives indexOf -1, which max clamps to 0, so an
        // unrecognised column starts as left out.
        head->setCurrentIndex(std::max(0, int(choices.indexOf(m_source.heads.value(c)))));
        // The column is captured by value, so each list box reports its own column no matter when
        // it is activated.
        connect(head, &QComboBox::activated, this, [this, c](int choice) { chooseHead(c, choice); });
        m_columns->setCellWidget(c, 2, head);
    }
    m_columns->resizeColumnsToContents();
    checkRows();
}

void OwnerImportDialog::chooseHead(int column, int choice)
{
    // Turns the list box index back into the head name by the same position; index 0 stores the
    // left-out choice.
    m_source.heads[column] = OwnerImport::headChoices().value(choice);
    checkRows();
}

void OwnerImportDialog::checkRows()
{
    const OwnerImport::DryRun run = OwnerImport::dryRun(m_source);
    m_report->setPlainText(run.report().join(QLatin1Char('\n')));
    // The button follows the dry run, so a mapping with a fault cannot be imported from the
    // dialog.
    m_import->setEnabled(run.ok());
}

void OwnerImportDialog::importOwners()
{
    QString message, error;
    if (!OwnerImport::import(m_source, &message, &error)) {
        MessageBox::warning(this, kNotice, error);
        // After a failed import the dry run is run again, so the report matches the source as it
        // now stands.
        checkRows();
        return;
    }
    m_imported = true;
    MessageBox::information(this, kNotice, message);
    accept();
}
