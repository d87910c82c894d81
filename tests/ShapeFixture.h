#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Small shape libraries made by the tests, in the same form as the shipped one.
namespace shapefixture {

struct Category
{
    int id;
    QString name;
};

struct Shape
{
    int id;
    int categoryId;
    QString nid;
    QString parameters;
    QString cutting;
    QString budget;
    QByteArray drawing; // empty: a drawing with one text object per parameter
};

// A drawing 150 × 66 pixels with a bar line and a text object per name, its id and text
// the name.
QByteArray drawingWith(const QStringList &names);

// Writes a new SQLite file with GjIndex and Steel holding these records, in this order.
// False (with a test failure message) when the file cannot be written.
bool makeLibrary(
    const QString &path, const std::vector<Category> &categories, const std::vector<Shape> &shapes);

// A library of two categories: "直筋" (ID 1) with shapes 1 (L) and 2 (A;B, formula
// A+2*B, budget A+B+B), and "箍筋" (ID 5) with shape 41 (B;H).
bool makeSmallLibrary(const QString &path);

} // namespace shapefixture
