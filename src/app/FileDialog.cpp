#include "app/FileDialog.h"

#include <QFileDialog>

#include <optional>

namespace {

std::optional<QString>& nextFileName()
{
    static std::optional<QString> next;
    return next;
}

} // namespace

QString FileDialog::openFileName(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (nextFileName()) {
        const QString name = *nextFileName();
        nextFileName().reset();
        return name;
    }
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

void FileDialog::setNextFileName(const QString& name)
{
    nextFileName() = name;
}
