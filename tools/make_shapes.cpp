// Builds the shape library SteelData.Smk from data/shapes: make_shapes MANIFEST OUTPUT.
// Refuses to write anything while a shape fails its checks.
#include "ShapeManifest.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Drawings are parsed with the SVG renderer, which needs a GUI application; no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: make_shapes MANIFEST OUTPUT.Smk\n", stderr);
        return 2;
    }
    QStringList errors;
    const shapes::Manifest manifest = shapes::readManifest(args[1], errors);
    for (const QString &error : errors)
        std::fprintf(stderr, "make_shapes: %s\n", qUtf8Printable(error));
    if (!errors.isEmpty())
        return 1;
    QString error;
    if (!shapes::writeLibrary(manifest, args[2], error)) {
        std::fprintf(
            stderr, "make_shapes: %s: %s\n", qUtf8Printable(args[2]), qUtf8Printable(error));
        return 1;
    }
    std::printf("make_shapes: %zu categories, %zu shapes written to %s\n",
        manifest.categories.size(), manifest.shapes.size(), qUtf8Printable(args[2]));
    return 0;
}
