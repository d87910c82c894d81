#include "DataModule.h"

#include "settings/ProgramFolder.h"

#include <QAtomicInt>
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

ShapeRecord shapeFrom(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    const auto field
        = [&](const char *name) { return query.value(record.indexOf(QLatin1String(name))); };
    ShapeRecord shape;
    shape.id = field("ID").toInt();
    shape.categoryId = field("TID").toInt();
    shape.nid = field("NID").toString();
    shape.drawing = field("OLE").toByteArray();
    shape.cuttingFormula = field("XLFormula").toString();
    shape.budgetFormula = field("YSFormula").toString();
    shape.parameters = field("Parameters").toString();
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
    m_opened = true;
    return true;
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
    auto query = select(QStringLiteral("select * from GjIndex"));
    if (!query)
        return std::nullopt;
    const int name = query->record().indexOf(QStringLiteral("Name"));
    if (name < 0) {
        m_error = QStringLiteral("钢筋图库的分类表缺少 Name 字段");
        return std::nullopt;
    }
    QStringList names;
    while (query->next())
        names << query->value(name).toString();
    return failed(*query) ? std::nullopt : std::optional<QStringList>(names);
}

std::optional<int> TDataModuleFrm::categoryId(const QString &name)
{
    auto query = select(QStringLiteral("select * from GjIndex where Name=?"), {name});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return failed(*query) ? std::nullopt : std::optional<int>(0);
    return query->value(query->record().indexOf(QStringLiteral("ID"))).toInt();
}

std::optional<std::vector<ShapeRecord>> TDataModuleFrm::shapesOf(int categoryId)
{
    auto query = select(QStringLiteral("select * from Steel where TID=?"), {categoryId});
    if (!query)
        return std::nullopt;
    std::vector<ShapeRecord> shapes;
    while (query->next())
        shapes.push_back(shapeFrom(*query));
    return failed(*query) ? std::nullopt
                          : std::optional<std::vector<ShapeRecord>>(std::move(shapes));
}

std::optional<std::optional<ShapeRecord>> TDataModuleFrm::shape(int id)
{
    auto query = select(QStringLiteral("select * from Steel Where ID=?"), {id});
    if (!query)
        return std::nullopt;
    if (!query->next()) {
        if (failed(*query))
            return std::nullopt;
        return std::optional<ShapeRecord>();
    }
    return std::optional<ShapeRecord>(shapeFrom(*query));
}

} // namespace library
