// Arbitrary bytes as a yard file: it is refused or listed, and a listed yard takes a change.
#include "yard/OffcutYard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

// The yard needs a Qt application object; it is static so one instance serves every input, and the
// empty handler silences Qt's log output.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The process id in the name keeps parallel fuzzing processes from writing the same file.
    const QString path = QDir::temp().filePath(QStringLiteral("fuzz-yard-%1.db").arg(getpid()));
    {
        // The scope closes the file, so the whole input is on disk before the yard opens the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        // The yard has its own scope, so it is destroyed before the file is removed.
        yard::OffcutYard yard(path);
        // An empty result means the file was refused, and only a listed yard is given the change.
        if (const auto offcuts = yard.list()) {
            for (const yard::Offcut &o : *offcuts) {
                if (o.count < 0 && o.grade.size() > yard::OffcutYard::MaxText)
                    std::abort();
            }
            yard::Offcut o;
            o.grade = QStringLiteral("HRB400");
            o.diameter = 20;
            o.length = 1000;
            o.count = 1;
            // One offcut goes in the second list and the first list is left empty.
            yard.apply({{}, {o}});
        }
    }
    // The file is removed so nothing is left in the temp folder between runs.
    QFile::remove(path);
    return 0;
}
