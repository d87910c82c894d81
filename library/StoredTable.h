#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace library {

// Whether `table` of an SQLite database read from outside is a stored table with every one
// of `columns`: a view or a virtual table runs whatever query it was made with, and a
// generated column computes its value at every read. Empty when it is; otherwise why not
// ("缺少 T 表", "T 不是数据表（view）", "T 表有计算列 C", "T 表缺少 C 字段", or the database's
// own error). `missing` (when given) tells a table that is not there from other faults.
QString storedTableFault(
    QSqlDatabase &db, const QString &table, const QStringList &columns, bool *missing = nullptr);

} // namespace library
