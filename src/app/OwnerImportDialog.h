#pragma once
// The dialog "导入业主": the columns of the chosen spreadsheet, each with the owner field it is
// imported as (chosen in a list), the encoding of a text file, and the dry run's report, which
// is checked again after every change; "导入" adds the owners once the dry run finds no fault.

#include "registers/OwnerImport.h"

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class OwnerImportDialog : public QDialog {
    Q_OBJECT

public:
    explicit OwnerImportDialog(QWidget* parent = nullptr);

    // Reads the file and shows the dialog; true when owners were imported. A file that cannot be
    // read is refused with a message and the dialog is not shown.
    bool importFile(const QString& path);

    void checkRows(); // the dry run of the columns as they are mapped now
    void importOwners(); // "导入"

private:
    // Reads the file again in the encoding chosen; false with the refusal shown.
    bool readFile();
    void showColumns();
    void chooseHead(int column, int choice);

    QString m_path;
    OwnerImport::Source m_source;
    bool m_imported = false;
    QComboBox* m_encoding = nullptr; // ownerImportEncoding
    QTableWidget* m_columns = nullptr; // ownerImportColumns
    QPlainTextEdit* m_report = nullptr; // ownerImportReport
    QPushButton* m_import = nullptr; // ownerImportRun
};
