#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace library {

// One shape of the library as the dialogs take it.
struct ShapeRecord
{
    int id = 0;
    int categoryId = 0;
    QString nid; // shape number
    QByteArray drawing; // SVG document; left empty where the shapes are only listed
    QString cuttingFormula; // XLFormula
    QString budgetFormula; // YSFormula
    QString parameters; // names separated by ";"

    // The formula the dialogs show and insert: the budget one when `budget` is set.
    const QString &formula(bool budget) const { return budget ? budgetFormula : cuttingFormula; }
};

QString shapeLibraryPath(); // SteelData.Smk in the program folder

// The shape library: a read-only SQLite file with the tables GjIndex (categories) and
// Steel (shapes). One connection, opened by the first read and kept until the object
// goes; every value reaches the database as a bound parameter. A library whose GjIndex or
// Steel is no plain table (a view could compute anything, for ever), lacks a column or
// holds a text or drawing beyond the limits below is refused with an error naming the file;
// sizes are asked for before any value is read.
class TDataModuleFrm
{
public:
    explicit TDataModuleFrm(QString path = shapeLibraryPath());
    ~TDataModuleFrm();
    TDataModuleFrm(const TDataModuleFrm &) = delete;
    TDataModuleFrm &operator=(const TDataModuleFrm &) = delete;

    QString path() const { return m_path; }

    // Each read returns nothing and keeps the database's own error text in lastError()
    // when the file cannot be opened or read.
    // Names of all categories, in the database's order.
    std::optional<QStringList> categoryNames();
    // ID of the first category of that name; 0 when there is none.
    std::optional<int> categoryId(const QString &name);
    // The shapes of a category, in the database's order, without their drawings.
    std::optional<std::vector<ShapeRecord>> shapesOf(int categoryId);
    // One shape, with its drawing unless it will not be drawn; an empty optional inside when
    // no shape has that ID.
    std::optional<std::optional<ShapeRecord>> shape(int id, bool withDrawing = true);
    // The drawing of one shape; empty when no shape has that ID or it has none.
    std::optional<QByteArray> drawing(int id);
    // The machine geometry of one shape (table Machine, columns ID and Geometry; see
    // machine/ShapeGeometry.h); empty when the shape has none or the library has no such
    // table, as libraries made before it have not.
    std::optional<QString> machineGeometry(int id);

    static constexpr int MaxTextLength = 65'536; // characters of a name, number or formula

    QString lastError() const { return m_error; }

private:
    bool open();
    bool checkSchema(QSqlDatabase &db);
    bool refuse(const QString &why);
    std::optional<QSqlQuery> select(const QString &sql, const QVariantList &values = {});
    bool failed(const QSqlQuery &query);
    bool textsFit(const QString &sql, const QVariantList &values);

    QString m_path;
    QString m_connection; // name of our QSqlDatabase connection
    bool m_opened = false;
    int m_machineTable = -1; // whether the library has a Machine table; -1: not asked yet
    QString m_error;
};

} // namespace library
