#pragma once
// The registers other workstations changed: a committed change of a register's tables, as the
// database announces it, names the register whose list is to be read again.

#include <QObject>

namespace Db {
class ChangeWatch;
}

class RegisterChanges : public QObject {
    Q_OBJECT
public:
    enum Register { Elevators, Owners, PropertyCards, IssueRecords, Rides };
    Q_ENUM(Register)

    explicit RegisterChanges(QObject* parent = nullptr);
    // Listens on the open database; again after it was opened anew.
    void watch();
    // Stays the same while no register changes, by this program or another; empty when that
    // cannot be told. A list read under a stamp that still holds needs no reading again.
    static QString stamp();

signals:
    void changed(RegisterChanges::Register which);

private:
    void tableChanged(const QString& table);
    Db::ChangeWatch* m_watch = nullptr;
};
