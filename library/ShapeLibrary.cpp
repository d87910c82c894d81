#include "ShapeLibrary.h"

#include "grid/SvgCheck.h"
#include "library/StoredTable.h"
#include "settings/ProgramFolder.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace library {

namespace {

QAtomicInt connectionCounter;

QString queryError(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    return error.text().trimmed().isEmpty() ? QStringLiteral("无法读取钢筋图库") : error.text();
}

// The columns of a shape but its drawing, in the order shapeFrom() takes them.
const QString kShapeColumns = QStringLiteral("ID, TID, NID, XLFormula, YSFormula, Parameters");
// The first shape (of those that ID or TID, the last value, picks) with a text longer than
// the bound, given four times before it, and which text that is.
const QString kShapeTextTooLong = QStringLiteral(
    "select 'Steel.' || too, ID from (select case when length(NID) > ? then 'NID' "
    "when length(XLFormula) > ? then 'XLFormula' when length(YSFormula) > ? then 'YSFormula' "
    "when length(Parameters) > ? then 'Parameters' end as too, ID from Steel where %1 = ?) "
    "where too is not null limit 1");

QVariantList textBounds(int key)
{
    const int most = TDataModuleFrm::MaxTextLength;
    return {most, most, most, most, key};
}

struct TableColumns
{
    const char *table;
    std::initializer_list<const char *> columns;
};
const TableColumns kSchema[] = {
    {"GjIndex", {"ID", "Name"}},
    {"Steel", {"ID", "TID", "NID", "OLE", "XLFormula", "YSFormula", "Parameters"}},
};

ShapeRecord shapeFrom(const QSqlQuery &query)
{
    ShapeRecord shape;
    shape.id = query.value(0).toInt();
    shape.categoryId = query.value(1).toInt();
    shape.nid = query.value(2).toString();
    shape.cuttingFormula = query.value(3).toString();
    shape.budgetFormula = query.value(4).toString();
    shape.parameters = query.value(5).toString();
    return shape;
}

} // namespace

QString shapeLibraryPath()
{
    return settings::programFile(QStringLiteral("SteelData.Smk"));
}

TDataModuleFrm::TDataModuleFrm(QString path)
    : m_path(std::move(path))
    , m_connection(QStringLiteral("ADOConGJ-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

TDataModuleFrm::~TDataModuleFrm()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// The connection opens with the first read and stays open. A failed open is tried again
// by the next read, so a library put in place later is found without a restart.
bool TDataModuleFrm::open()
{
    if (m_opened)
        return true;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        m_error = QStringLiteral("缺少 SQLite 数据库驱动，无法读取钢筋图库");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    // A missing file must not be created, and the library is never written.
    if (!QFileInfo(m_path).isFile()) {
        m_error = QStringLiteral("钢筋图库文件 %1 不存在").arg(m_path);
        return false;
    }
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    // SQLite looks at the file only when it is first queried: a file that is no database
    // must fail here, so that the next read opens the file afresh.
    {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            m_error = queryError(probe);
            probe.finish();
            db.close();
            return false;
        }
    }
    if (!checkSchema(db)) {
        db.close();
        return false;
    }
    m_opened = true;
    return true;
}

bool TDataModuleFrm::refuse(const QString &why)
{
    m_error = QStringLiteral("钢筋图库 %1 不可用：%2").arg(QDir::toNativeSeparators(m_path), why);
    return false;
}

// GjIndex and Steel must be stored tables with the columns read: a view or a virtual table
// runs whatever query it was made with, and a generated column computes its value at every
// read.
bool TDataModuleFrm::checkSchema(QSqlDatabase &db)
{
    for (const TableColumns &t : kSchema) {
        QStringList columns;
        for (const char *column : t.columns)
            columns << QLatin1String(column);
        if (const QString fault = storedTableFault(db, QLatin1String(t.table), columns);
            !fault.isEmpty())
            return refuse(fault);
    }
    return true;
}

// Whether `sql` finds no record with a text longer than MaxTextLength; it gives the
// column and the record's ID of one that has.
bool TDataModuleFrm::textsFit(const QString &sql, const QVariantList &values)
{
    auto query = select(sql, values);
    if (!query)
        return false;
    if (!query->next())
        return !failed(*query);
    return refuse(QStringLiteral("%1 超过 %2 个字符（ID %3）")
                      .arg(query->value(0).toString())
                      .arg(MaxTextLength)
                      .arg(query->value(1).toString()));
}

// Opens the connection when needed and runs a read with its bound values; nothing, with
// the error kept, when either fails.
std::optional<QSqlQuery> TDataModuleFrm::select(const QString &sql, const QVariantList &values)
{
    if (!open())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        m_error = queryError(query);
        return std::nullopt;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        m_error = queryError(query);
        return std::nullopt;
    }
    return query;
}

// After next() gave false: whether that was the end of the records or a failure.
bool TDataModuleFrm::failed(const QSqlQuery &query)
{
    if (!query.lastError().isValid())
        return false;
    m_error = queryError(query);
    return true;
}

std::optional<QStringList> TDataModuleFrm::categoryNames()
{
    if (!textsFit(QStringLiteral("select 'GjIndex.Name', ID from GjIndex "
                                 "where length(Name) > ? limit 1"),
            {MaxTextLength}))
        return std::nullopt;
    auto query = select(QStringLiteral("select Name from GjIndex"));
    if (!query)
        return std::nullopt;
    QStringList names;
    while (query->next())
        names << query->value(0).toString();
    return failed(*query) ? std::nullopt : std::optional<QStringList>(names);
}

std::optional<int> TDataModuleFrm::categoryId(const QString &name)
{
    auto query = select(QStringLiteral("select ID from GjIndex where Name=?"), {name});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return failed(*query) ? std::nullopt : std::optional<int>(0);
    return query->value(0).toInt();
}

std::optional<std::vector<ShapeRecord>> TDataModuleFrm::shapesOf(int categoryId)
{
    if (!textsFit(kShapeTextTooLong.arg(QLatin1String("TID")), textBounds(categoryId)))
        return std::nullopt;
    auto query = select(
        QStringLiteral("select %1 from Steel where TID=?").arg(kShapeColumns), {categoryId});
    if (!query)
        return std::nullopt;
    std::vector<ShapeRecord> shapes;
    while (query->next())
        shapes.push_back(shapeFrom(*query));
    return failed(*query) ? std::nullopt
                          : std::optional<std::vector<ShapeRecord>>(std::move(shapes));
}

std::optional<std::optional<ShapeRecord>> TDataModuleFrm::shape(int id, bool withDrawing)
{
    if (!textsFit(kShapeTextTooLong.arg(QLatin1String("ID")), textBounds(id)))
        return std::nullopt;
    auto query = select(
        QStringLiteral("select %1 from Steel where ID=? limit 1").arg(kShapeColumns), {id});
    if (!query)
        return std::nullopt;
    if (!query->next()) {
        if (failed(*query))
            return std::nullopt;
        return std::optional<ShapeRecord>();
    }
    ShapeRecord shape = shapeFrom(*query);
    query->finish();
    if (!withDrawing)
        return std::optional<ShapeRecord>(std::move(shape));
    const std::optional<QByteArray> picture = drawing(id);
    if (!picture)
        return std::nullopt;
    shape.drawing = *picture;
    return std::optional<ShapeRecord>(std::move(shape));
}

std::optional<QByteArray> TDataModuleFrm::drawing(int id)
{
    auto size = select(QStringLiteral("select length(OLE) from Steel where ID=? limit 1"), {id});
    if (!size)
        return std::nullopt;
    if (!size->next())
        return failed(*size) ? std::nullopt : std::optional<QByteArray>(QByteArray());
    const qint64 bytes = size->value(0).toLongLong();
    size->finish();
    if (bytes > grid::MaxSvgBytes) {
        refuse(QStringLiteral("图形 %1 的图样有 %2 字节，超过 %3 字节")
                   .arg(id)
                   .arg(bytes)
                   .arg(grid::MaxSvgBytes));
        return std::nullopt;
    }
    auto query = select(QStringLiteral("select OLE from Steel where ID=? limit 1"), {id});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return failed(*query) ? std::nullopt : std::optional<QByteArray>(QByteArray());
    return query->value(0).toByteArray();
}

std::optional<QString> TDataModuleFrm::machineGeometry(int id)
{
    if (m_machineTable < 0) {
        // Optional, so a library without it is no fault; one that is there must be a stored
        // table, as GjIndex and Steel must.
        if (!open())
            return std::nullopt;
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        bool missing = false;
        const QString fault = storedTableFault(
            db, QStringLiteral("Machine"), {QStringLiteral("ID"), QStringLiteral("Geometry")}, &missing);
        if (!fault.isEmpty() && !missing) {
            refuse(fault);
            return std::nullopt;
        }
        m_machineTable = missing ? 0 : 1;
    }
    if (m_machineTable == 0)
        return QString();
    // The size first, so that no text beyond the bound is ever read.
    auto size = select(
        QStringLiteral("select length(Geometry) from Machine where ID=? limit 1"), {id});
    if (!size)
        return std::nullopt;
    if (!size->next())
        return failed(*size) ? std::nullopt : std::optional<QString>(QString());
    const qint64 length = size->value(0).toLongLong();
    size->finish();
    if (length > MaxTextLength) {
        refuse(QStringLiteral("Machine.Geometry 超过 %1 个字符（ID %2）").arg(MaxTextLength).arg(id));
        return std::nullopt;
    }
    auto query
        = select(QStringLiteral("select Geometry from Machine where ID=? limit 1"), {id});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return failed(*query) ? std::nullopt : std::optional<QString>(QString());
    return query->value(0).toString();
}

} // namespace library
