// Writes a sample bar-list document for measurements: make_sample FILE.BTL [ROWS]
#include "SampleSheet.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: make_sample FILE.BTL [ROWS]\n", stderr);
        return 64;
    }
    document::Document doc;
    bench::fillSampleDocument(doc, argc > 2 ? std::atoi(argv[2]) : 100'000);
    QString error;
    if (!doc.saveAs(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
