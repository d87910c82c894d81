#include "shell/FileAssociation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using shell::FileAssociation;

class TestAssociation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void writesBothFiles();
    void secondRunWritesNothing();
    void staleFilesAreRewritten_data();
    void staleFilesAreRewritten();
    void execQuoting_data();
    void execQuoting();
    void cachesRebuiltForTheDataFolder();
    void dataHomeFromEnvironment_data();
    void dataHomeFromEnvironment();

private:
    // The space in "share dir" makes every path under test contain a space; the folder is not
    // created here, and the tests expect ensure to create what it needs.
    QString dataHome() const { return m_data->filePath(QStringLiteral("share dir")); }

    QTemporaryDir m_tools;
    std::unique_ptr<QTemporaryDir> m_data;
};

namespace {

// The program path only goes into the written text, so it need not exist.
const QString Program = QStringLiteral("/opt/bartally/bin/BarTally");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first, so a file can be placed where ensure has not yet written
    // anything.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets a file's modification time well into the past, so a rewrite shows.
void age(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Three days back means a rewrite, which stamps the current time, gives a clearly different
    // time even on file systems with coarse timestamps.
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

// Stand-ins for the desktop's cache tools: each records its arguments, one per line.
void TestAssociation::initTestCase()
{
    QVERIFY(m_tools.isValid());
    for (const char *tool : {"update-desktop-database", "update-mime-database"}) {
        const QString path = m_tools.filePath(QLatin1String(tool));
        // %1 is the script's own path, so running it as update-mime-database with the argument
        // "/t/share dir/mime" writes "/t/share dir/mime" and a newline to
        // update-mime-database.args in the tools folder.
        const QString script = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' "
                                              "\"$a\"; done > '%1.args'\n")
                                   .arg(path);
        writeAll(path, script.toUtf8());
        // Owner execute permission is needed for the tools to be run by name.
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    qputenv("PATH", QFile::encodeName(m_tools.path()));
}

void TestAssociation::init()
{
    // A fresh folder per test keeps one test's files from making the next test's association look
    // current.
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
}

void TestAssociation::writesBothFiles()
{
    const FileAssociation association(Program, dataHome());
    // Nothing exists yet, so isCurrent is false; ensure returning true is taken as having written
    // the files.
    QVERIFY(!association.isCurrent());
    QVERIFY(association.ensure());

    QCOMPARE(association.desktopFilePath(), dataHome() + "/applications/bartally.desktop");
    QCOMPARE(association.mimeFilePath(), dataHome() + "/mime/packages/bartally-btl.xml");
    const QString desktop = QString::fromUtf8(readAll(association.desktopFilePath()));
    QVERIFY(desktop.startsWith("[Desktop Entry]\n"));
    QVERIFY(desktop.contains("\nType=Application\n"));
    QVERIFY(desktop.contains("\nName=明川钢筋下料软件\n"));
    // The quoted program followed by %f, the desktop-entry field code for one file argument.
    QVERIFY(desktop.contains("\nExec=\"/opt/bartally/bin/BarTally\" %f\n"));
    QVERIFY(desktop.contains("\nMimeType=application/x-bartally-btl;\n"));

    const QString mime = QString::fromUtf8(readAll(association.mimeFilePath()));
    QVERIFY(mime.contains("<mime-type type=\"application/x-bartally-btl\">"));
    QVERIFY(mime.contains("<comment>明川钢筋下料文档</comment>"));
    QVERIFY(mime.contains("<glob pattern=\"*.BTL\"/>"));
    QVERIFY(mime.contains("<glob pattern=\"*.btl\"/>"));
    QVERIFY(association.isCurrent());
}

void TestAssociation::secondRunWritesNothing()
{
    const FileAssociation association(Program, dataHome());
    QVERIFY(association.ensure());
    age(association.desktopFilePath());
    age(association.mimeFilePath());
    const QDateTime desktopTime = modified(association.desktopFilePath());
    const QDateTime mimeTime = modified(association.mimeFilePath());

    // A second writer finds both files current and returns false; the unchanged three-day-old
    // times show neither file was touched.
    QVERIFY(!FileAssociation(Program, dataHome()).ensure());
    QCOMPARE(modified(association.desktopFilePath()), desktopTime);
    QCOMPARE(modified(association.mimeFilePath()), mimeTime);
}

void TestAssociation::staleFilesAreRewritten_data()
{
    QTest::addColumn<QString>("otherProgram"); // writes the entry first; empty: none
    QTest::addColumn<bool>("removeMime");
    QTest::addColumn<QByteArray>("mimeText"); // replaces the MIME package; empty: keep

    QTest::newRow("entry of another program") << "/usr/local/bin/BarTally" << false << QByteArray();
    QTest::newRow("entry of an older copy") << "/home/u/old/BarTally" << false << QByteArray();
    QTest::newRow("MIME package missing") << QString() << true << QByteArray();
    QTest::newRow("MIME package edited") << QString() << false << QByteArray("<mime-info/>\n");
}

void TestAssociation::staleFilesAreRewritten()
{
    QFETCH(QString, otherProgram);
    QFETCH(bool, removeMime);
    QFETCH(QByteArray, mimeText);

    const FileAssociation ours(Program, dataHome());
    // When another program wrote first, the entry on disk has a different Exec line, which must
    // make ours stale.
    if (!otherProgram.isEmpty())
        QVERIFY(FileAssociation(otherProgram, dataHome()).ensure());
    else
        QVERIFY(ours.ensure());
    if (removeMime)
        QVERIFY(QFile::remove(ours.mimeFilePath()));
    if (!mimeText.isEmpty())
        writeAll(ours.mimeFilePath(), mimeText);
    QVERIFY(!ours.isCurrent());

    QVERIFY(ours.ensure());
    // After rewriting, both files must equal exactly what the writer generates, byte for byte.
    QCOMPARE(readAll(ours.desktopFilePath()), ours.desktopEntry());
    QCOMPARE(readAll(ours.mimeFilePath()), FileAssociation::mimePackage());
}

// Quoting of the Exec key: first the argument quoting of desktop entries, then the
// escapes of a string value in the entry file.
void TestAssociation::execQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");

    QTest::newRow("plain") << "/opt/bt/BarTally"
                           << R"("/opt/bt/BarTally")";
    QTest::newRow("spaces") << "/home/li ming/My Apps/BarTally"
                            << R"("/home/li ming/My Apps/BarTally")";
    // The double quote first becomes \" from argument quoting, then the string escape doubles the
    // backslash, giving \\".
    QTest::newRow("double quotes") << R"(/tmp/a "b"/BarTally)"
                                   << R"("/tmp/a \\"b\\"/BarTally")";
    QTest::newRow("single quote") << "/tmp/li's/BarTally"
                                  << R"("/tmp/li's/BarTally")";
    // One backslash becomes two from argument quoting, and four after the string escape.
    QTest::newRow("backslash") << R"(/tmp/a\b/BarTally)"
                               << R"("/tmp/a\\\\b/BarTally")";
    // Dollar and backtick are escaped like the double quote: $ becomes \\$.
    QTest::newRow("dollar and backtick") << "/tmp/$HOME/`x`/BarTally"
                                         << R"("/tmp/\\$HOME/\\`x\\`/BarTally")";
    // A percent sign is doubled, so it cannot be read as a field code; it gets no backslash.
    QTest::newRow("percent") << "/tmp/100%/BarTally"
                             << R"("/tmp/100%%/BarTally")";
    // Spaces, a single quote and non-ASCII characters pass unchanged inside the double quotes.
    QTest::newRow("Chinese") << "/home/用户/钢筋/BarTally"
                             << R"("/home/用户/钢筋/BarTally")";
}

void TestAssociation::execQuoting()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);

    // The static quoting and the Exec line of a generated entry must agree, so each row checks
    // both.
    QCOMPARE(FileAssociation::execArgument(program), exec);
    const QString entry = QString::fromUtf8(FileAssociation(program, dataHome()).desktopEntry());
    QVERIFY2(entry.contains("\nExec=" + exec + " %f\n"), qPrintable(entry));
}

void TestAssociation::cachesRebuiltForTheDataFolder()
{
    QVERIFY(FileAssociation(Program, dataHome()).ensure());
    const QString desktopArgs = m_tools.filePath("update-desktop-database.args");
    const QString mimeArgs = m_tools.filePath("update-mime-database.args");
    // The tools run without being waited for.
    QTRY_COMPARE(readAll(desktopArgs), (dataHome() + "/applications\n").toUtf8());
    QTRY_COMPARE(readAll(mimeArgs), (dataHome() + "/mime\n").toUtf8());
    // The tools folder lasts the whole run, so the argument files are removed to keep a later
    // run's check from passing on old output.
    QFile::remove(desktopArgs);
    QFile::remove(mimeArgs);
}

void TestAssociation::dataHomeFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("expected");

    QTest::newRow("set") << QByteArray("/srv/data home") << "/srv/data home";
    // With XDG_DATA_HOME unset, or set to a relative path, the default is .local/share in the home
    // folder.
    QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.local/share";
    QTest::newRow("relative is ignored")
        << QByteArray("rel/share") << QDir::homePath() + "/.local/share";
}

void TestAssociation::dataHomeFromEnvironment()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);

    // qgetenv gives a null array when the variable is unset, which tells unset apart from
    // set-but-empty when restoring.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    if (xdg.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdg);
    const QString home = FileAssociation::defaultDataHome();
    // The variable is restored before QCOMPARE, because a failing QCOMPARE returns from the test
    // and would leave the changed value for later rows.
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(home, expected);
}

// A GUI-less main suffices: the tests only write files and start processes.
QTEST_GUILESS_MAIN(TestAssociation)
#include "tst_association.moc"
