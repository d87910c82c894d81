// Arbitrary bytes as a picture of a list: what the gate admits is rendered into a small
// image, so that a drawing the gate passes but the renderer chokes on is found. The gate
// must also admit again what it admitted once.
#include "grid/SvgCheck.h"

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
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray admitted = grid::admitPicture(bytes);
    if (admitted.isNull())
        return 0;
    if (grid::admitPicture(admitted) != admitted)
        std::abort();
    (void)grid::renderPicture(admitted, QSize(96, 48));
    return 0;
}
