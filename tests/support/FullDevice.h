#pragma once
// A device that takes no byte, as a full disk takes none.

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// A node of the system's "full" device made in folder, so that a program that wrongly replaces
// the file it was told to write replaces that node and not the system's own. Where no node can
// be made (not root) the system's /dev/full, which such a program cannot replace either.
inline QString fullDevice(const QString& folder)
{
    const QString path = folder + QStringLiteral("/full");
    const QByteArray name = QFile::encodeName(path);
    if (QFileInfo(path).exists() || ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        return path;
    return QStringLiteral("/dev/full");
}
