// Writes a sample bar-list document for measurements:
//   make_sample FILE.BTL [ROWS] [--shapes SteelData.Smk] [--pictures FOLDER]
// With --shapes every tenth row holds a shape of that library, as the shape dialog
// inserts it. --pictures writes the picture of every row that has one as FOLDER/ROW.png,
// for building the same list in other programs.
#include "SampleSheet.h"

#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <utility>

int main(int argc, char **argv)
{
    // Drawings are painted with their text: a GUI application on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const char *usage = "usage: make_sample FILE.BTL [ROWS] [--shapes SteelData.Smk] "
                        "[--pictures FOLDER]\n";
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Options with their values first; whatever else starts with "-" is no file name.
    QString library;
    QString pictures;
    for (const auto &[name, value] : {std::pair {QStringLiteral("--shapes"), &library},
             std::pair {QStringLiteral("--pictures"), &pictures}}) {
        const qsizetype at = args.indexOf(name);
        if (at < 0)
            continue;
        if (at + 1 >= args.size()) {
            std::fputs(usage, stderr);
            return 64;
        }
        *value = args[at + 1];
        args.remove(at, 2);
    }
    bool rowsOk = true;
    const int rows = args.size() > 1 ? args[1].toInt(&rowsOk) : 100'000;
    if (args.isEmpty() || args.size() > 2 || !rowsOk || rows < 1
        || std::any_of(
            args.cbegin(), args.cend(), [](const QString &a) { return a.startsWith(u'-'); })) {
        std::fputs(usage, stderr);
        return 64;
    }
    document::Document doc;
    bench::fillSampleDocument(doc, rows);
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
