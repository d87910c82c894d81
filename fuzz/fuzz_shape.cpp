// Arbitrary bytes as a shape's drawing and parameter list: the drawing is loaded, every
// parameter's value is written into it, and the changed drawing must load again.
#include "library/ShapeLibrary.h"
#include "library/ShapeDrawing.h"
#include "library/ShapeForm.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first line is the parameter list, the rest the drawing.
    const QByteArray bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = bytes.indexOf('\n');
    library::ShapeRecord shape;
    shape.parameters = QString::fromUtf8(newline < 0 ? bytes : bytes.left(newline));
    shape.drawing = newline < 0 ? QByteArray() : bytes.mid(newline + 1);
    shape.cuttingFormula = shape.parameters;

    library::ShapeForm form;
    form.load(shape, false);
    for (int i = 0; i < form.count(); ++i)
        form.setExpression(i, form.name(i) + QStringLiteral("*2+d"));
    const bool drawn = !form.drawing().isEmpty();
    const QSizeF drawnSize = form.drawing().size();
    // Painting is left to the renderer; what we check is our own handling of the document.
    for (int i = 0; i < form.count(); ++i) {
        form.drawing().clearSelection();
        if (form.drawing().selectObject(form.name(i)))
            form.drawing().setTextLines({form.value(i).text, QStringLiteral("<&>")});
    }
    if (drawn) {
        library::ShapeDrawing again;
        if (!again.load(form.drawing().toBytes()) || again.size() != drawnSize)
            std::abort();
        for (int i = 0; i < form.count(); ++i) {
            if (form.drawing().hasObject(form.name(i)) != again.hasObject(form.name(i)))
                std::abort();
        }
    }
    form.substitutedFormula();
    form.parameterLines();
    return 0;
}
