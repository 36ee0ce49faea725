#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace hemu {

/// One row a new, empty account set starts with.
struct BlankRow
{
    QString table;
    QStringList columns;
    QStringList values;
};

/**
 * The rows of a blank account set, on every engine: the four roles, the office department, the
 * administrator (an employee with the password hash `adminHash` and the administrator's role),
 * the owner row and the display-format row.
 */
QList<BlankRow> blankSetRows(const QString &adminHash);

} // namespace hemu
