#pragma once
// The tables of the card database and the columns later versions added. One table of data
// serves both the creation of a new file and the upgrade of an older one.

#include <QString>
#include <QStringList>
#include <QVector>

struct ColumnDef {
    QString name;
    QString type; // "varchar(20)", "varchar(200)" for upgrade columns; TEXT for the others
};

struct TableDef {
    QString name; // as the table is created
    QString upgradeName; // as the upgrade statements name it
    QStringList baseColumns;
    QVector<ColumnDef> upgradeColumns; // in upgrade order
};

// In creation order, which is also the order of the upgrade.
const QVector<TableDef>& schemaTables();
