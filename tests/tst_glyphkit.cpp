/*
 * Tests the grade-symbol font file from BARTALLY_BIN directly through QRawFont and QFontDatabase,
 * then tests installGlyphFont and the TFrmMain window against a temporary folder tree. init builds
 * that tree again for each test function. It points BARTALLY_HOME, the XDG variables and
 * FONTCONFIG_FILE into the tree, so userFontFolder, userFontConfigFolder, the installer and
 * fontconfig's command-line tools all resolve inside it. The anonymous-namespace helpers read and
 * write files, run tools, rasterise glyph outlines and click away message boxes. Because
 * answerMessages answers every box, the window tests can run FormCreate without a modal box
 * blocking them.
 */
#include "glyphkit/FrmMain.h"
#include "glyphkit/GlyphInstaller.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRawFont>
#include <QtTest>

using namespace glyphkit;

// The grade-symbol font as it ships in bin/, and GlyphKit installing it. Every test gets
// its own program folder and its own user folders; fontconfig's tools run against a
// configuration that reads only those.
class TestGlyphKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fontLoads();
    void fontCoversTheFourSymbols();
    void glyphsAreDrawn();

    void folders_data();
    void folders();
    void missingFileTouchesNothing_data();
    void missingFileTouchesNothing();
    void installsBothFiles();
    void installingTwiceOverwrites();
    void unwritableTargetIsReported_data();
    void unwritableTargetIsReported();
    void cacheRefreshNeverFails();
    void fontconfigTakesTheFiles();

    void windowTellsTheOutcome_data();
    void windowTellsTheOutcome();
    void windowLooksAndCloses();

private:
    // Builds the path of a file as it sits in the build's bin folder; that copy is the reference
    // every byte comparison reads.
    QString shipped(const char16_t *name) const;
    // Copies the chosen shipped files into m_home under the names the installer looks for. A
    // failed copy makes QVERIFY return from this helper only, so the calling test goes on, but it
    // is already recorded as failed.
    void putSources(bool font, bool companion);

    // Owns the tree for the current test function; replacing it in init destroys the previous
    // QTemporaryDir, which removes its folders.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Acts as the program folder through BARTALLY_HOME, and as HOME in folders; putSources puts
    // the installer's sources here.
    QString m_home;
    // Targets of XDG_DATA_HOME and XDG_CONFIG_HOME; missingFileTouchesNothing checks that neither
    // is created when a source is absent.
    QString m_data;
    QString m_config;
};

namespace {

// A file that cannot be opened reads as an empty array rather than failing, so callers compare
// against shipped files that do exist.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens and every byte is written; WriteOnly truncates a file that already
// exists.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Resolved at each call through userFontFolder, so the result follows whatever XDG_DATA_HOME the
// test set beforehand.
QString fontTarget()
{
    return userFontFolder() + QStringLiteral("/MCEUDC.TTE");
}

// Like fontTarget, this reads userFontConfigFolder at call time, so XDG_CONFIG_HOME must be set
// before the call.
QString companionTarget()
{
    return userFontConfigFolder() + QStringLiteral("/60-MCEUDC.conf");
}

// What a fontconfig tool prints with the test's environment.
QString runTool(const QString &tool, const QStringList &args)
{
    QProcess process;
    // The child inherits the test's environment, so the tool reads the FONTCONFIG_FILE written by
    // init.
    process.start(tool, args);
    // The wait is up to 30 seconds; on timeout the result is empty, so the caller's contains check
    // fails and prints the empty output. Only standard output is returned.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A glyph of 100 pixels filled by `rule`.
QImage filled(QPainterPath glyph, Qt::FillRule rule)
{
    // Worked example: at 100 px the font has ascent 88 and descent 12. With the baseline moved to
    // y=100, a glyph spans y 12 to 112 and x from 10 to about 110, all inside the 120×120 canvas.
    QImage image(120, 120, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    // The path comes in by value, so changing its fill rule leaves the caller's path untouched.
    glyph.setFillRule(rule);
    painter.translate(10, 100);
    painter.fillPath(glyph, Qt::white);
    return image;
}

// The installation without fc-cache, which takes seconds.
InstallPaths pathsWithoutCache()
{
    InstallPaths paths = defaultInstallPaths();
    // An empty cacheTool is what these tests use to run the installation without fc-cache.
    paths.cacheTool.clear();
    return paths;
}

// Remembers the last message box that was answered; count tells how many boxes appeared in all.
struct MessageSeen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;
};

// Answers every message box that opens while `work` runs, remembering the last one.
MessageSeen answerMessages(const std::function<void()> &work)
{
    MessageSeen seen;
    // The timer fires only while an event loop runs inside work, such as a modal box's exec. It
    // polls every 20 ms and clicks Ok, which ends exec so that work can return.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // The new count is built from the old value before the assignment, so every answered
            // box adds exactly one.
            seen = {box->windowTitle(), box->text(), box->icon(), seen.count + 1};
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer.start(20);
    work();
    return seen;
}

} // namespace

void TestGlyphKit::initTestCase()
{
    // The process's own font set is read now, before the tests point fontconfig elsewhere.
    QVERIFY(!QFontDatabase::families().isEmpty());
}

void TestGlyphKit::init()
{
    // A fresh tree for each test function, so files and environment values never carry over from
    // one test to the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString root = m_dir->path();
    m_home = root + QStringLiteral("/home");
    m_data = root + QStringLiteral("/data");
    m_config = root + QStringLiteral("/config");
    QVERIFY(QDir().mkpath(m_home));
    // Every variable points inside the tree. XDG_CACHE_HOME keeps any cache writes there too.
    qputenv("BARTALLY_HOME", m_home.toUtf8());
    qputenv("XDG_DATA_HOME", m_data.toUtf8());
    qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    // As the desktop's configuration reads the user's fonts and settings, and nothing else.
    const QString conf = root + QStringLiteral("/fonts.conf");
    // The xdg prefix makes fontconfig read XDG_DATA_HOME/fonts and
    // XDG_CONFIG_HOME/fontconfig/conf.d, the same folders userFontFolder and userFontConfigFolder
    // return. cachedir keeps fc-cache's output inside the tree.
    QVERIFY(writeFile(conf,
        QStringLiteral(
            "<?xml version=\"1.0\"?>\n<fontconfig>\n"
            "  <cachedir>%1/fc-cache</cachedir>\n"
            "  <dir prefix=\"xdg\">fonts</dir>\n"
            "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/conf.d</include>\n"
            "</fontconfig>\n")
            .arg(root)
            .toUtf8()));
    // FONTCONFIG_FILE makes fontconfig load this file in place of the system configuration, for
    // this process and for every tool it starts.
    qputenv("FONTCONFIG_FILE", conf.toUtf8());
}

QString TestGlyphKit::shipped(const char16_t *name) const
{
    return QStringLiteral(BARTALLY_BIN) + u'/' + QString::fromUtf16(name);
}

void TestGlyphKit::putSources(bool font, bool companion)
{
    if (font)
        QVERIFY(QFile::copy(shipped(FontFileName), m_home + QStringLiteral("/MCEUDC.TTE")));
    if (companion)
        QVERIFY(QFile::copy(shipped(CompanionFileName), m_home + QStringLiteral("/MCEUDC.EUF")));
}

void TestGlyphKit::fontLoads()
{
    // Registers the shipped file directly, so this test needs no installation. The font must
    // report exactly one family name.
    const int id = QFontDatabase::addApplicationFont(shipped(FontFileName));
    QVERIFY(id >= 0);
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList {QStringLiteral("MCEUDC")});
    // Unregisters the font so that later tests see the process's font set unchanged.
    QVERIFY(QFontDatabase::removeApplicationFont(id));
}

void TestGlyphKit::fontCoversTheFourSymbols()
{
    // The loop scans every code point up to 0xFFFF. The font must map exactly the four private-use
    // code points U+E000 to U+E003 and nothing else.
    const QRawFont font(shipped(FontFileName), 100);
    QVERIFY(font.isValid());
    QList<uint> covered;
    for (uint c = 0; c <= 0xFFFF; ++c) {
        if (font.supportsCharacter(c))
            covered << c;
    }
    QCOMPARE(covered, (QList<uint> {0xE000, 0xE001, 0xE002, 0xE003}));
}

void TestGlyphKit::glyphsAreDrawn()
{
    const QRawFont font(shipped(FontFileName), 100);
    QVERIFY(font.isValid());
    // Beside CJK text: a full-width advance inside the ideographic box.
    QCOMPARE(qRound(font.ascent()), 88);
    QCOMPARE(qRound(font.descent()), 12);
    const QString symbols = QStringLiteral("\uE000\uE001\uE002\uE003");
    const QList<quint32> glyphs = font.glyphIndexesForString(symbols);
    QCOMPARE(glyphs.size(), 4);
    QList<QImage> images;
    for (int i = 0; i < glyphs.size(); ++i) {
        // Hex label such as "U+e001", used in failure messages to name the symbol.
        const QString symbol = QStringLiteral("U+%1").arg(symbols[i].unicode(), 0, 16);
        const QPainterPath path = font.pathForGlyph(glyphs[i]);
        const QRectF box = path.boundingRect();
        // Each outline must cover more than half the width and 80% of the height of the 100-pixel
        // em.
        QVERIFY2(box.width() > 50 && box.height() > 80, qPrintable(symbol));
        // pathForGlyph puts the baseline at y=0 with y growing downwards, so the outline must lie
        // between -ascent and +descent.
        QVERIFY(box.top() >= -font.ascent() && box.bottom() <= font.descent());
        QCOMPARE(qRound(font.advancesForGlyphIndexes({glyphs[i]}).front().x()), 100);
        // The winding-rule image is the reference for both the parity check and the pairwise
        // comparison.
        images << filled(path, Qt::WindingFill);
        // Contours that overlapped would leave holes where a renderer fills by parity.
        QVERIFY2(filled(path, Qt::OddEvenFill) == images.last(), qPrintable(symbol));
    }
    // Every pair of symbols is compared once, so no two of the four may rasterise identically.
    for (int i = 0; i < images.size(); ++i) {
        for (int j = i + 1; j < images.size(); ++j)
            QVERIFY2(images[i] != images[j], "two symbols look the same");
    }
}

// An absolute XDG value is used as given. An unset or relative value falls back to the home-based
// default.
void TestGlyphKit::folders_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("fonts"); // "~" stands for the home folder
    QTest::addColumn<QString>("settings");

    QTest::newRow("XDG folders") << QByteArray("/x/data") << QByteArray("/x/config")
                                 << "/x/data/fonts"
                                 << "/x/config/fontconfig/conf.d";
    QTest::newRow("unset") << QByteArray() << QByteArray() << "~/.local/share/fonts"
                           << "~/.config/fontconfig/conf.d";
    QTest::newRow("relative paths do not count")
        << QByteArray("data") << QByteArray("./config") << "~/.local/share/fonts"
        << "~/.config/fontconfig/conf.d";
}

void TestGlyphKit::folders()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, config);
    QFETCH(QString, fonts);
    QFETCH(QString, settings);

    // HOME is restored by the scope guard even when a QCOMPARE returns early. init sets the XDG
    // variables and BARTALLY_HOME afresh for the next test.
    const QByteArray home = qgetenv("HOME");
    const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
    qputenv("HOME", m_home.toUtf8());
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_CONFIG_HOME", config);
    // replace edits the fetched copy in place, turning "~" into the temporary home folder before
    // the comparison.
    QCOMPARE(userFontFolder(), fonts.replace(u'~', m_home));
    QCOMPARE(userFontConfigFolder(), settings.replace(u'~', m_home));

    // With BARTALLY_HOME set, programFolder returns it; once it is unset, programFolder falls back
    // to the executable's folder.
    QCOMPARE(programFolder(), m_home);
    qunsetenv("BARTALLY_HOME");
    QCOMPARE(programFolder(), QCoreApplication::applicationDirPath());
}

void TestGlyphKit::missingFileTouchesNothing_data()
{
    // Each row leaves at least one of the two sources out of m_home.
    QTest::addColumn<bool>("font");
    QTest::addColumn<bool>("companion");
    QTest::newRow("only the font") << true << false;
    QTest::newRow("only the companion") << false << true;
    QTest::newRow("neither") << false << false;
}

void TestGlyphKit::missingFileTouchesNothing()
{
    QFETCH(bool, font);
    QFETCH(bool, companion);
    putSources(font, companion);

    const InstallResult result = installGlyphFont(pathsWithoutCache());
    QCOMPARE(result.status, InstallResult::FilesMissing);
    // Neither user folder may exist afterwards, so the installer must check both sources before
    // creating anything.
    QVERIFY(!QFileInfo::exists(m_data));
    QVERIFY(!QFileInfo::exists(m_config));
}

void TestGlyphKit::installsBothFiles()
{
    putSources(true, true);
    const InstallResult result = installGlyphFont(pathsWithoutCache());
    QVERIFY2(result.ok(), qPrintable(result.failure));
    // Ties the helper to the layout: the font goes to XDG_DATA_HOME/fonts.
    QCOMPARE(fontTarget(), m_data + QStringLiteral("/fonts/MCEUDC.TTE"));
    QCOMPARE(readAll(fontTarget()), readAll(shipped(FontFileName)));
    QCOMPARE(readAll(companionTarget()), readAll(shipped(CompanionFileName)));
}

void TestGlyphKit::installingTwiceOverwrites()
{
    putSources(true, true);
    QVERIFY(installGlyphFont(pathsWithoutCache()).ok());
    // New bytes in the sources make the second installation's output distinguishable from the
    // first.
    QVERIFY(writeFile(m_home + QStringLiteral("/MCEUDC.TTE"), "second font"));
    QVERIFY(writeFile(m_home + QStringLiteral("/MCEUDC.EUF"), "second companion"));

    const InstallResult result = installGlyphFont(pathsWithoutCache());
    QVERIFY2(result.ok(), qPrintable(result.failure));
    QCOMPARE(readAll(fontTarget()), QByteArray("second font"));
    QCOMPARE(readAll(companionTarget()), QByteArray("second companion"));
    // Replaced in place: no copies left beside them.
    QCOMPARE(QDir(userFontFolder()).entryList(QDir::Files), QStringList {"MCEUDC.TTE"});
    QCOMPARE(QDir(userFontConfigFolder()).entryList(QDir::Files), QStringList {"60-MCEUDC.conf"});
}

void TestGlyphKit::unwritableTargetIsReported_data()
{
    // An empty variable means no environment change; instead, the blocked path is made into a
    // folder. fontInstalled says whether the font is written before the failure.
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("blocked"); // what stands where a folder should be
    QTest::addColumn<bool>("fontInstalled");

    // The font's folder is unreachable, so the installation fails before anything is written.
    QTest::newRow("fonts folder below a file") << QByteArray("XDG_DATA_HOME") << "" << false;
    // The font folder is fine, so the font is copied and the companion then fails; the blocked
    // column is unused in this row and the one before it.
    QTest::newRow("config folder below a file") << QByteArray("XDG_CONFIG_HOME") << "" << true;
    // A folder stands where the font file should go, so writing the file fails even though its
    // parent folder exists.
    QTest::newRow("a folder in the font's place")
        << QByteArray() << "data/fonts/MCEUDC.TTE" << false;
}

void TestGlyphKit::unwritableTargetIsReported()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, blocked);
    QFETCH(bool, fontInstalled);
    putSources(true, true);
    const QString root = m_dir->path() + u'/';
    if (!variable.isEmpty()) {
        // Pointing the variable below a regular file makes every folder beneath it impossible to
        // create.
        QVERIFY(writeFile(root + QStringLiteral("plain-file"), "x"));
        qputenv(variable, (root + QStringLiteral("plain-file/below")).toUtf8());
    } else {
        QVERIFY(QDir().mkpath(root + blocked));
    }
    // Names the target the failure text must mention: the companion once the font went in,
    // otherwise the font.
    const QString failing = fontInstalled ? companionTarget() : fontTarget();

    const InstallResult result = installGlyphFont(pathsWithoutCache());
    QCOMPARE(result.status, InstallResult::CopyFailed);
    QVERIFY2(result.failure.startsWith(QStringLiteral("无法写入文件 %1：").arg(failing)),
        qPrintable(result.failure));
    QVERIFY(result.failure.size() > failing.size() + 8); // and says why
    // In the folder row, the font target is a folder, so isFile is false there as well.
    QCOMPARE(QFileInfo(fontTarget()).isFile(), fontInstalled);
}

void TestGlyphKit::cacheRefreshNeverFails()
{
    const QString root = m_dir->path() + u'/';
    const QString failing = root + QStringLiteral("failing-tool");
    const QString hanging = root + QStringLiteral("hanging-tool");
    // One script writes to stderr and exits with code 3; the other replaces itself with a
    // 60-second sleep. Both need /bin/sh.
    QVERIFY(writeFile(failing, "#!/bin/sh\necho broken cache >&2\nexit 3\n"));
    QVERIFY(writeFile(hanging, "#!/bin/sh\nexec sleep 60\n"));
    for (const QString &tool : {failing, hanging})
        QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner));

    putSources(true, true);
    InstallPaths paths = defaultInstallPaths();
    paths.cacheTool = failing;
    // The installation must still count as a success when the cache tool fails. The tool's stderr
    // ends up in cacheNote.
    const InstallResult result = installGlyphFont(paths);
    QVERIFY(result.ok());
    QVERIFY2(
        result.cacheNote.contains(QStringLiteral("broken cache")), qPrintable(result.cacheNote));

    QElapsedTimer clock;
    clock.start();
    // A 300 ms limit must stop the sleeping tool well inside 5 seconds, and the note must say that
    // it was stopped.
    const QString note = refreshFontCache(hanging, userFontFolder(), 300);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("stopped")), qPrintable(note));
}

void TestGlyphKit::fontconfigTakesTheFiles()
{
    const QString list = QStandardPaths::findExecutable(QStringLiteral("fc-list"));
    const QString conflist = QStandardPaths::findExecutable(QStringLiteral("fc-conflist"));
    // The test is skipped where fontconfig's tools are not on PATH.
    if (list.isEmpty() || conflist.isEmpty())
        QSKIP("fontconfig's tools are not installed");
    putSources(true, true);
    // Default paths include the cache tool, so fc-cache runs against the temporary configuration
    // before the listings.
    QVERIFY(installGlyphFont(defaultInstallPaths()).ok());

    // "fc-list : family file" prints one "path: family" line per font, so the installed file must
    // appear with family MCEUDC.
    const QString fonts
        = runTool(list, {QStringLiteral(":"), QStringLiteral("family"), QStringLiteral("file")});
    QVERIFY2(fonts.contains(fontTarget() + QStringLiteral(": MCEUDC")), qPrintable(fonts));
    // fc-conflist lists the configuration files that fontconfig read; a leading "+" marks a file
    // as enabled, so the companion must be both read and in use.
    const QString configs = runTool(conflist, {});
    QVERIFY2(
        configs.contains(QStringLiteral("+ ") + companionTarget() + QStringLiteral(": MCEUDC")),
        qPrintable(configs));
}

void TestGlyphKit::windowTellsTheOutcome_data()
{
    // Each row sets whether the companion is present, whether the font folder is blocked, the
    // expected label text, and the expected box text; an empty message means no box may appear.
    QTest::addColumn<bool>("companion");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("message"); // "@" stands for the font's target

    QTest::newRow("installed") << true << false << "提示：明川软件特殊字符安装成功!"
                               << "";
    QTest::newRow("companion missing") << false << false << "提示：明川软件特殊字符安装失败?"
                                       << "未找到\"MCEUDC.TTE\"、\"MCEUDC.EUF\"文件";
    QTest::newRow("font folder blocked")
        << true << true << "提示：明川软件特殊字符安装失败?"
        << "明川软件特殊字符安装失败。\n无法写入文件 @：无法创建文件夹 ";
}

void TestGlyphKit::windowTellsTheOutcome()
{
    QFETCH(bool, companion);
    QFETCH(bool, blocked);
    QFETCH(QString, memo);
    QFETCH(QString, message);
    putSources(true, companion);
    if (blocked) {
        // Same trick as unwritableTargetIsReported: the fonts folder would have to be created
        // below a regular file.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("plain-file")), "x"));
        qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("plain-file/data")).toUtf8());
    }
    // The target depends on XDG_DATA_HOME, which was set just above, so "@" can only be replaced
    // now.
    message.replace(u'@', fontTarget());

    TFrmMain window;
    // FormCreate is where the window shows the outcome; any box it opens is answered, so the test
    // cannot block.
    const MessageSeen seen = answerMessages([&window] { window.FormCreate(); });
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("LblMemo"))->text(), memo);
    if (message.isEmpty()) {
        QCOMPARE(seen.count, 0);
        return;
    }
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.title, QStringLiteral("提示"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    // startsWith, because after the fixed text the message goes on with the reason the folder
    // could not be created.
    QVERIFY2(seen.text.startsWith(message), qPrintable(seen.text));
}

void TestGlyphKit::windowLooksAndCloses()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("明川软件"));
    QCOMPARE(window.size(), QSize(267, 90));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.font().family(), QStringLiteral("宋体"));
    QCOMPARE(window.font().pointSize(), 9);
    const auto *image = window.findChild<QLabel *>(QStringLiteral("Image1"));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(40, 40));
    QVERIFY(!image->pixmap().isNull());
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("BtnOK"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("确定(&O)"));
    // Every control lies inside the fixed client area.
    for (const QWidget *child : window.findChildren<QWidget *>())
        QVERIFY2(window.rect().contains(child->geometry()), qPrintable(child->objectName()));

    // Clicking OK must hide the window.
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(TestGlyphKit)
#include "tst_glyphkit.moc"
