#pragma once

#include "library/ShapeLibrary.h"

#include <QString>
#include <QStringList>

#include <vector>

// The sources of the shipped shape library: a manifest of categories and shapes, each
// shape with its drawing in an SVG file beside the manifest.
namespace shapes {

struct Category
{
    int id = 0;
    QString name;
};

struct ManifestShape
{
    library::ShapeRecord record;
    QString name; // what the shape is called, for messages
    QString file; // its drawing, relative to the manifest
    int line = 0;
    QString machine; // its machine geometry (machine/ShapeGeometry.h); empty when not given
    QString example; // "name=value;..." with d: the values its machine geometry is checked with
};

struct Manifest
{
    std::vector<Category> categories;
    std::vector<ManifestShape> shapes;
};

// Reads the manifest and the drawings it names. Every fault found is added to `errors`
// as "file:line: what is wrong"; the library may only be written when there is none.
Manifest readManifest(const QString &path, QStringList &errors);

// The checks every shape must pass: each formula uses only the shape's parameters and
// "d", names its parameters exactly as written (the dialog replaces them as plain text),
// and evaluates with every parameter 1000 and d 20; every parameter names a text object
// of the drawing.
QStringList checkShape(const library::ShapeRecord &shape);

// The checks of a shape's machine geometry: it reads, uses only the shape's parameters and
// d, and with the example's values describes as long a bar as the budget formula, within
// max(1 mm, 0.5 %).
QStringList checkMachineGeometry(
    const library::ShapeRecord &shape, const QString &geometry, const QString &example);

// Writes the library to `path` (through a temporary file beside it).
bool writeLibrary(const Manifest &manifest, const QString &path, QString &error);

} // namespace shapes
