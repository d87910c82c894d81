#include "library/StoredTable.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace library {

namespace {

// Falls back to a fixed message when the driver reports an error without text, so a failure never
// comes back as the empty string that means success.
QString errorOf(const QSqlQuery &query)
{
    const QString text = query.lastError().text().trimmed();
    return text.isEmpty() ? QStringLiteral("无法读取数据库") : text;
}

} // namespace

QString storedTableFault(
    QSqlDatabase &db, const QString &table, const QStringList &columns, bool *missing)
{
    // Cleared first so the flag never keeps a value from an earlier call; only the no-row case
    // sets it.
    if (missing)
        *missing = false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select type, coalesce(sql, '') from sqlite_master "
                                 "where type in ('table', 'view') and name = ? collate nocase"));
    query.addBindValue(table);
    if (!query.exec())
        return errorOf(query);
    if (!query.next()) {
        // No row can mean a missing table or a failed step, and only a valid error tells the two
        // apart.
        if (query.lastError().isValid())
            return errorOf(query);
        if (missing)
            *missing = true;
        return QStringLiteral("缺少 %1 表").arg(table);
    }
    // A virtual table is also of type 'table' in sqlite_master, so its creation SQL, with
    // whitespace runs collapsed, is tested for a leading "create virtual".
    if (query.value(0).toString() != QLatin1String("table")
        || query.value(1).toString().simplified().startsWith(
            QLatin1String("create virtual"), Qt::CaseInsensitive))
        return QStringLiteral("%1 不是数据表（%2）").arg(table, query.value(0).toString());
    // Releases the first statement before the same query object is prepared again.
    query.finish();
    query.prepare(QStringLiteral("select name, hidden from pragma_table_xinfo(?)"));
    query.addBindValue(table);
    if (!query.exec())
        return errorOf(query);
    QStringList names;
    while (query.next()) {
        // 1: hidden column of a virtual table, 2: computed at every read
        const int hidden = query.value(1).toInt();
        if (hidden == 1 || hidden == 2)
            return QStringLiteral("%1 表有计算列 %2").arg(table, query.value(0).toString());
        names << query.value(0).toString();
    }
    if (query.lastError().isValid())
        return errorOf(query);
    // Compared case-insensitively, as SQLite matches column names.
    for (const QString &column : columns) {
        if (!names.contains(column, Qt::CaseInsensitive))
            return QStringLiteral("%1 表缺少 %2 字段").arg(table, column);
    }
    return {};
}

} // namespace library
