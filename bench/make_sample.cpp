// Writes a sample bar-list document for measurements:
//   make_sample FILE.BTL [ROWS] [--shapes SteelData.Smk] [--pictures FOLDER]
// With --shapes every tenth row holds a shape of that library, as the shape dialog
// inserts it. --pictures writes the picture of every row that has one as FOLDER/ROW.png,
// for building the same list in other programs.
#include "SampleSheet.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Drawings are painted with their text: a GUI application on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString library;
    const qsizetype at = args.indexOf(QStringLiteral("--shapes"));
    if (at >= 0 && at + 1 < args.size()) {
        library = args[at + 1];
        args.remove(at, 2);
    }
    QString pictures;
    const qsizetype pat = args.indexOf(QStringLiteral("--pictures"));
    if (pat >= 0 && pat + 1 < args.size()) {
        pictures = args[pat + 1];
        args.remove(pat, 2);
    }
    if (args.isEmpty()) {
        std::fputs("usage: make_sample FILE.BTL [ROWS] [--shapes SteelData.Smk]\n", stderr);
        return 64;
    }
    document::Document doc;
    bench::fillSampleDocument(doc, args.size() > 1 ? args[1].toInt() : 100'000);
    if (!library.isEmpty() && !bench::addLibraryShapes(doc, library, 10)) {
        std::fprintf(stderr, "%s cannot be read\n", qPrintable(library));
        return 1;
    }
    if (!pictures.isEmpty()) {
        const grid::GridClass &s = doc.sheet();
        QDir().mkpath(pictures);
        for (int r = 1; r < s.rowCount(); ++r) {
            const int index = s.cellPicture(barlist::ColShape, r);
            if (index >= 0
                && !s.picture(index).save(QStringLiteral("%1/%2.png").arg(pictures).arg(r)))
                return 1;
        }
    }
    QString error;
    if (!doc.saveAs(args[0], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
