#include "document/RecentFiles.h"
#include "settings/AppOptions.h"
#include "settings/IniFile.h"
#include "settings/OptionsForm.h"
#include "settings/ProgramFolder.h"

#include <QStringEncoder>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using document::RecentFiles;
using settings::AppOptions;
using settings::IniFile;
using settings::OptionsForm;

Q_DECLARE_METATYPE(settings::AppOptions)
Q_DECLARE_METATYPE(settings::OptionsForm)

namespace settings {

char *toString(const AppOptions &o)
{
    return QTest::toString(QStringLiteral("{SaveTime %1, SaveHint %2, RowHigh %3, FontName \"%4\", "
                                          "FontSize %5, ToolBarSign \"%6\", Recalc \"%7\", "
                                          "PrintRep %8, GjFormula %9}")
                               .arg(o.SaveTime)
                               .arg(o.SaveHint)
                               .arg(o.RowHigh)
                               .arg(o.FontName)
                               .arg(o.FontSize)
                               .arg(o.ToolBarSign, o.Recalc)
                               .arg(o.PrintRep)
                               .arg(o.GjFormula));
}

char *toString(const OptionsForm &f)
{
    return QTest::toString(QStringLiteral("{autoSave %1, interval \"%2\", askBeforeSave %3, "
                                          "rowHeight %4, font \"%5\" \"%6\", showSymbolBar %7, "
                                          "recalc %8, printReplace %9, ")
                               .arg(f.autoSave)
                               .arg(f.interval)
                               .arg(f.askBeforeSave)
                               .arg(f.rowHeight)
                               .arg(f.fontName, f.fontSize)
                               .arg(f.showSymbolBar)
                               .arg(f.recalc)
                               .arg(f.printReplace)
        + QStringLiteral("formulaSet %1, corpName \"%2\"}").arg(f.formulaSet).arg(f.corpName));
}

} // namespace settings

namespace {

const QString Missing = QStringLiteral("(missing)");

// A byte literal that may hold NUL bytes.
template<std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

IniFile parsed(const QByteArray &bytes)
{
    IniFile ini;
    ini.loadFromBytes(bytes);
    return ini;
}

// Options as the loader reads them from a file whose System section is empty.
AppOptions fileDefaults()
{
    AppOptions options;
    options.SaveTime = 0;
    options.ToolBarSign = QStringLiteral("1");
    return options;
}

// Options that differ from anything the options dialog writes.
AppOptions sentinelOptions()
{
    AppOptions options;
    options.SaveTime = 3;
    options.SaveHint = 1;
    options.RowHigh = 99;
    options.FontName = QStringLiteral("Arial");
    options.FontSize = 99;
    options.ToolBarSign = QStringLiteral("x");
    options.Recalc = QStringLiteral("x");
    options.PrintRep = 7;
    options.GjFormula = 7;
    return options;
}

// The dialog's values for a file whose System section is empty.
OptionsForm formDefaults()
{
    OptionsForm form;
    form.rowHeight = 19;
    form.askBeforeSave = false;
    return form;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void programFolder_data();
    void programFolder();

    void gbkBytesRoundTrip();
    void lookup_data();
    void lookup();
    void intValue_data();
    void intValue();
    void anyBytesKeptAsRead_data();
    void anyBytesKeptAsRead();
    void setValue_data();
    void setValue();
    void writesKeepEveryOtherLine();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void oversizeFileIsNotRead();

    void loadConfig_data();
    void loadConfig();
    void readOptionsForm_data();
    void readOptionsForm();
    void writeOptionsForm_data();
    void writeOptionsForm();
    void optionsFormReadsBackAsWritten();

    void recentKeepsTenNewestFirst();
    void recentReAddMovesToTop();
    void recentLoad();
    void recentStore();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestSettings::init()
{
    QVERIFY2(IniFile::codecAvailable(), "Qt has no GBK codec (built without ICU?)");
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("BARTALLY_HOME", m_home->path().toLocal8Bit());
}

void TestSettings::programFolder_data()
{
    QTest::addColumn<QByteArray>("home"); // null: unset
    QTest::addColumn<bool>("homeWins");
    QTest::newRow("set") << QByteArray("set") << true;
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestSettings::programFolder()
{
    QFETCH(QByteArray, home);
    QFETCH(bool, homeWins);
    if (home.isNull())
        qunsetenv("BARTALLY_HOME");
    else if (!home.isEmpty())
        qputenv("BARTALLY_HOME", m_home->path().toLocal8Bit());
    else
        qputenv("BARTALLY_HOME", home);

    const QString folder = homeWins ? m_home->path() : QCoreApplication::applicationDirPath();
    QCOMPARE(settings::programFolder(), folder);
    QCOMPARE(settings::configPath(), folder + QStringLiteral("/SteelConfig.ini"));
}

void TestSettings::gbkBytesRoundTrip()
{
    const QString path = settings::configPath();
    const QString symbol(QChar(0xE000));
    QVERIFY(IniFile::writeValue(path, u"System", u"FontName", QStringLiteral("宋体")));
    QVERIFY(IniFile::writeValue(path, u"System", u"Symbol", symbol + QStringLiteral("12")));
    QCOMPARE(readBytes(path),
        QByteArray("[System]\r\nFontName=\xCB\xCE\xCC\xE5\r\n"
                   "Symbol=\xAA\xA1"
                   "12\r\n"));

    IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.value(u"System", u"FontName"), QStringLiteral("宋体"));
    QCOMPARE(ini.value(u"System", u"Symbol"), symbol + QStringLiteral("12"));
}

void TestSettings::lookup_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // Missing: not found

    auto row = [](const char *name, const QByteArray &file, const QString &section,
                   const QString &key, const QString &expected) {
        QTest::newRow(name) << file << section << key << expected;
    };
    const QString s = QStringLiteral("S");
    const QString a = QStringLiteral("A");
    row("CR LF", "[S]\r\nA=1\r\n", s, a, "1");
    row("lone LF", "[S]\nA=1\n", s, a, "1");
    row("lone CR", "[S]\rA=1\r", s, a, "1");
    row("no line end at the end", "[S]\r\nA=1", s, a, "1");
    row("section and key in other case", "[system]\r\nsavetime=5", "SYSTEM", "SaveTime", "5");
    row("Cyrillic names in other case", gbk(u"[ФАЙЛ]\r\nКЛЮЧ=1"_s), u"файл"_s, u"ключ"_s, "1");
    row("blanks around names and value", "[ S\t]\r\n \tA \t=  a b \t\r\n", s, a, "a b");
    row("ideographic space is no blank", "[S]\r\nA=\xA1\xA1x", s, a, u"\u3000x"_s);
    row("value runs past a second =", "[S]\r\nA=x=y", s, a, "x=y");
    row("empty value", "[S]\r\nA=", s, a, "");
    row("missing key", "[S]\r\nB=1", s, a, Missing);
    row("missing section", "[T]\r\nA=1", s, a, Missing);
    row("first of two keys", "[S]\r\nA=1\r\na=2", s, a, "1");
    row("first of two sections", "[S]\r\nB=1\r\n[s]\r\nA=2", s, a, Missing);
    row("key before any section", "A=1\r\n[S]\r\n", s, a, Missing);
    row("comment with ;", "[S]\r\n;A=1", s, a, Missing);
    row("comment with #", "[S]\r\n  #A=1", s, a, Missing);
    row("header without ] is no header", "[S]\r\n[T\r\nA=1", s, a, "1");
    row("text after ]", "[S] ; note\r\nA=1", s, a, "1");
    row("invalid GBK in another line", "[S]\r\n\x81\xFF\x80junk\r\nA=1", s, a, "1");
    row("lead byte at a line end", "[S]\r\nB=\x81\r\nA=1", s, a, "1");
    row("NUL inside a value", bytes("[S]\r\nA=x\0y"), s, a, QString(u"x\0y"_s));
}

void TestSettings::lookup()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QString path = settings::configPath();
    QVERIFY(writeBytes(path, file));
    IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.value(section, key, Missing), expected);
    QCOMPARE(ini.contains(section, key), expected != Missing);
}

void TestSettings::intValue_data()
{
    QTest::addColumn<QString>("text"); // null: no key
    QTest::addColumn<int>("expected");

    const int def = -7;
    QTest::newRow("digits") << "42" << 42;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("minus") << "-5" << -5;
    QTest::newRow("plus") << "+5" << 5;
    QTest::newRow("blanks around") << " \t12 " << 12;
    QTest::newRow("largest int") << "2147483647" << 2147483647;
    QTest::newRow("smallest int") << "-2147483648" << int(-2147483648LL);
    QTest::newRow("beyond int") << "2147483648" << def;
    QTest::newRow("below int") << "-2147483649" << def;
    QTest::newRow("far beyond int") << "99999999999999999999999" << def;
    QTest::newRow("empty") << "" << def;
    QTest::newRow("missing") << QString() << def;
    QTest::newRow("word") << "abc" << def;
    QTest::newRow("trailing letters") << "12abc" << def;
    QTest::newRow("decimal point") << "1.5" << def;
    QTest::newRow("hexadecimal") << "0x10" << def;
    QTest::newRow("exponent") << "1e3" << def;
    QTest::newRow("sign alone") << "-" << def;
    QTest::newRow("blank after sign") << "- 5" << def;
    QTest::newRow("two signs") << "--5" << def;
    QTest::newRow("inner blank") << "1 2" << def;
    QTest::newRow("full-width digits") << u"１２"_s << def;
}

void TestSettings::intValue()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QString file = QStringLiteral("[S]\r\n");
    if (!text.isNull())
        file += QStringLiteral("K=") + text + QStringLiteral("\r\n");
    QCOMPARE(parsed(gbk(file)).intValue(u"s", u"k", -7), expected);
}

void TestSettings::anyBytesKeptAsRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("line ends become CR LF")
        << QByteArray("a\rb\nc\r\n\r") << QByteArray("a\r\nb\r\nc\r\n\r\n");
    QTest::newRow("blank lines") << QByteArray("\n\n") << QByteArray("\r\n\r\n");
    // "\x81]" is one GBK character: that line is no section header.
    const QByteArray odd = bytes("[S\x81]\r\n\x00\xFF\x80=\x81\r\nA=\xFE");
    QTest::newRow("invalid GBK and NUL") << odd << odd + "\r\n";
    const QByteArray huge = "[S]\r\nA=" + QByteArray(1 << 20, '\xB0') + "\r\n";
    QTest::newRow("huge line") << huge << huge;
}

// Bytes the program does not change go back to the file exactly, whatever they are.
void TestSettings::anyBytesKeptAsRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    IniFile ini = parsed(file);
    QCOMPARE(ini.toBytes(), expected);

    ini.setValue(u"S", u"New", QStringLiteral("宋体"));
    QCOMPARE(parsed(ini.toBytes()).value(u"S", u"New"), QStringLiteral("宋体"));
}

void TestSettings::setValue_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    auto row = [](const char *name, const QByteArray &file, const char *section, const char *key,
                   const QString &value, const QByteArray &expected) {
        QTest::newRow(name) << file << QString::fromLatin1(section) << QString::fromLatin1(key)
                            << value << expected;
    };
    row("missing file", QByteArray(), "System", "RowHigh", "25", "[System]\r\nRowHigh=25\r\n");
    row("missing section at the end", "[A]\r\nx=1\r\n", "B", "k", "v",
        "[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
    row("key of an empty section after its header", "[A]\r\n\r\n[B]\r\n", "a", "k", "v",
        "[A]\r\nk=v\r\n\r\n[B]\r\n");
    row("new key after the last key, not after the next section's comment",
        "[A]\r\nx=1\r\n;y=2\r\n\r\n; about B\r\n[B]\r\n", "A", "k", "v",
        "[A]\r\nx=1\r\nk=v\r\n;y=2\r\n\r\n; about B\r\n[B]\r\n");
    row("new key at the end of the last section", "[A]\r\nx=1", "A", "k", "v",
        "[A]\r\nx=1\r\nk=v\r\n");
    row("existing key keeps its spelling", "[a]\r\n  fontName =  x \r\n", "A", "FONTNAME", "y",
        "[a]\r\nfontName=y\r\n");
    row("first of two keys", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nk=2\r\n");
    row("first of two sections", "[A]\r\n[B]\r\n[A]\r\nk=1\r\n", "A", "k", "2",
        "[A]\r\nk=2\r\n[B]\r\n[A]\r\nk=1\r\n");
    row("empty value", "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n");
    row("line breaks in a value", "", "A", "k", "a\r\nb", "[A]\r\nk=a  b\r\n");
    row("Chinese value", "", "A", "k", "公司", "[A]\r\nk=\xB9\xAB\xCB\xBE\r\n");
}

void TestSettings::setValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);

    const QString path = settings::configPath();
    if (!file.isNull())
        QVERIFY(writeBytes(path, file));
    QString error;
    QVERIFY2(IniFile::writeValue(path, section, key, value, &error), qPrintable(error));
    QCOMPARE(readBytes(path), expected);
}

void TestSettings::writesKeepEveryOtherLine()
{
    const QString path = settings::configPath();
    QVERIFY(writeBytes(path,
        bytes("; BarTally settings\r\n"
              "Loose=1\r\n"
              "[System]\r\n"
              "savetime = 5\r\n"
              "# hand note\n"
              "FontName=\xCB\xCE\xCC\xE5\r\n"
              "SAVETIME=7\r\n"
              "\x81\xFF garbage \x00 line\r\n"
              "\r\n"
              "; page layout\r"
              "[PageInfo]\r\n"
              "Up=10\r\n"
              "Down=6")));
    QVERIFY(IniFile::writeValue(path, u"System", u"SaveTime", QString()));
    QVERIFY(IniFile::writeValue(path, u"SYSTEM", u"Recalc", QStringLiteral("0")));
    QVERIFY(IniFile::writeValue(path, u"pageinfo", u"Left", QStringLiteral("13")));
    QVERIFY(IniFile::writeValue(path, u"File", u"File0", QStringLiteral("/home/a/钢筋.btl")));
    QCOMPARE(readBytes(path),
        bytes("; BarTally settings\r\n"
              "Loose=1\r\n"
              "[System]\r\n"
              "savetime=\r\n"
              "# hand note\r\n"
              "FontName=\xCB\xCE\xCC\xE5\r\n"
              "SAVETIME=7\r\n"
              "\x81\xFF garbage \x00 line\r\n"
              "Recalc=0\r\n"
              "\r\n"
              "; page layout\r\n"
              "[PageInfo]\r\n"
              "Up=10\r\n"
              "Down=6\r\n"
              "Left=13\r\n"
              "[File]\r\n"
              "File0=/home/a/\xB8\xD6\xBD\xEE.btl\r\n"));
}

void TestSettings::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("errorStart");
    QTest::newRow("parent is a file") << "file" << u"无法写入文件"_s;
    QTest::newRow("read-only folder") << "read-only" << u"无法写入文件"_s;
    QTest::newRow("the file is a folder") << "folder" << u"无法读取文件"_s;
}

void TestSettings::failedWriteKeepsOldFile()
{
    QFETCH(QString, place);
    QFETCH(QString, errorStart);

    const QString folder = m_home->filePath(QStringLiteral("place"));
    const QString path = folder + QStringLiteral("/SteelConfig.ini");
    const QByteArray old("[System]\r\nRowHigh=30\r\n");
    if (place == u"file") {
        QVERIFY(writeBytes(folder, old));
    } else if (place == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBytes(path, old));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const auto restore = qScopeGuard([&] {
        if (place == u"read-only")
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (place == u"read-only" && writeBytes(folder + QStringLiteral("/probe"), "x"))
        QSKIP("this user may write to read-only folders");

    AppOptions options;
    options.RowHigh = 40;
    const AppOptions before = options;
    QString error;
    QVERIFY(!settings::writeOptionsForm(path, OptionsForm(), options, &error));
    QVERIFY2(error.startsWith(errorStart), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QCOMPARE(options, before);
    if (place == u"read-only")
        QCOMPARE(readBytes(path), old);
}

// A settings file far larger than any real one is refused from its size: nothing of it is
// read, the options are the defaults, and a write of one key does not replace it.
void TestSettings::oversizeFileIsNotRead()
{
    const QString path = settings::configPath();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[System]\r\nRowHigh=30\r\n");
        QVERIFY(file.resize(IniFile::MaxFileSize + 1)); // sparse
    }
    IniFile ini(path);
    QString error;
    QVERIFY(!ini.load(&error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(u"文件过大"),
        qPrintable(error));
    QVERIFY(!ini.contains(u"System", u"RowHigh"));
    QCOMPARE(settings::LoadConfig(path), settings::LoadConfig(path + ".none")); // no file
    QVERIFY(!IniFile::writeValue(path, u"System", u"RowHigh", u"20"_s));
    QCOMPARE(QFileInfo(path).size(), IniFile::MaxFileSize + 1);
}

void TestSettings::loadConfig_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<AppOptions>("expected");
    QTest::addColumn<bool>("hideSymbolBar");
    QTest::addColumn<bool>("recalc");
    QTest::addColumn<bool>("budgetFormulas");

    QTest::newRow("no file") << QByteArray() << AppOptions() << false << true << false;
    QTest::newRow("empty System section")
        << QByteArray("[System]\r\n") << fileDefaults() << false << true << false;
    QTest::newRow("no System section")
        << QByteArray("[File]\r\nFile0=a\r\n") << fileDefaults() << false << true << false;

    AppOptions all;
    all.SaveTime = 5;
    all.SaveHint = 1;
    all.RowHigh = 30;
    all.FontName = QStringLiteral("黑体");
    all.FontSize = 12;
    all.ToolBarSign = QStringLiteral("0");
    all.Recalc = QStringLiteral("0");
    all.PrintRep = 1;
    all.GjFormula = 1;
    QTest::newRow("every key, other case")
        << QByteArray("[SYSTEM]\r\nsavetime=5\r\nSAVEHINT=1\r\nRowHigh=30\r\n"
                      "FontName=\xBA\xDA\xCC\xE5\r\nFontSize=12\r\nToolBarSign=0\r\n"
                      "Recalc=0\r\nPrintRep=1\r\nGjFormula=1\r\n")
        << all << true << false << true;

    // Each row: one line in the System section, what the loader makes of it.
    auto row
        = [](const char *name, const char *line, bool hide, bool recalc, bool budget, auto change) {
              AppOptions expected = fileDefaults();
              change(expected);
              QTest::newRow(name) << QByteArray("[System]\r\n") + line << expected << hide << recalc
                                  << budget;
          };
    const auto same = [](AppOptions &) {};
    row("ToolBarSign 0 hides", "ToolBarSign=0", true, true, false,
        [](AppOptions &o) { o.ToolBarSign = "0"; });
    row("ToolBarSign 00 shows", "ToolBarSign=00", false, true, false,
        [](AppOptions &o) { o.ToolBarSign = "00"; });
    row("ToolBarSign empty shows", "ToolBarSign=", false, true, false,
        [](AppOptions &o) { o.ToolBarSign = ""; });
    row("Recalc 0", "Recalc=0", false, false, false, [](AppOptions &o) { o.Recalc = "0"; });
    row("Recalc yes is off", "Recalc=yes", false, false, false,
        [](AppOptions &o) { o.Recalc = "yes"; });
    row("GjFormula 2 is budget", "GjFormula=2", false, true, true,
        [](AppOptions &o) { o.GjFormula = 2; });
    row("SaveTime not a number", "SaveTime=abc", false, true, false, same);
    row("RowHigh not a number", "RowHigh=2x", false, true, false, same);
    // A height that would leave every new sheet blank, or one row to a screen, is bounded.
    row("RowHigh 0", "RowHigh=0", false, true, false, [](AppOptions &o) { o.RowHigh = 10; });
    row("RowHigh 99999", "RowHigh=99999", false, true, false,
        [](AppOptions &o) { o.RowHigh = 400; });
    row("RowHigh 400", "RowHigh=400", false, true, false, [](AppOptions &o) { o.RowHigh = 400; });
    row("empty FontName", "FontName=", false, true, false, same);
}

void TestSettings::loadConfig()
{
    QFETCH(QByteArray, file);
    QFETCH(AppOptions, expected);
    QFETCH(bool, hideSymbolBar);
    QFETCH(bool, recalc);
    QFETCH(bool, budgetFormulas);

    const QString path = settings::configPath();
    if (!file.isNull())
        QVERIFY(writeBytes(path, file));
    const AppOptions options = settings::LoadConfig(path);
    QCOMPARE(options, expected);
    QCOMPARE(options.hideSymbolBar(), hideSymbolBar);
    QCOMPARE(options.recalcOn(), recalc);
    QCOMPARE(options.budgetFormulas(), budgetFormulas);
}

void TestSettings::readOptionsForm_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<OptionsForm>("expected");

    QTest::newRow("no file") << QByteArray() << OptionsForm();
    QTest::newRow("empty System section") << QByteArray("[System]\r\n") << formDefaults();

    auto row = [](const char *name, const char *lines, auto change) {
        OptionsForm expected = formDefaults();
        change(expected);
        QTest::newRow(name) << QByteArray("[System]\r\n") + lines << expected;
    };
    row("auto-save every 5 minutes", "SaveTime=5", [](OptionsForm &f) {
        f.autoSave = true;
        f.interval = "5";
    });
    row("SaveTime 0", "SaveTime=0", [](OptionsForm &) {});
    row("SaveTime not a number", "SaveTime=abc", [](OptionsForm &) {});
    row("GjFormula 2 selects the last item", "GjFormula=2",
        [](OptionsForm &f) { f.formulaSet = 1; });
    row("negative GjFormula", "GjFormula=-1", [](OptionsForm &) {});
    row("check boxes from 1", "SaveHint=1\r\nToolBarSign=0\r\nRecalc=yes\r\nPrintRep=1",
        [](OptionsForm &f) {
            f.askBeforeSave = true;
            f.showSymbolBar = false;
            f.recalc = false;
            f.printReplace = true;
        });
    row("texts",
        "FontName=\xBA\xDA\xCC\xE5\r\nFontSize=\r\nCardCorpName=\xB9\xAB\xCB\xBE\r\nRowHigh=30",
        [](OptionsForm &f) {
            f.fontName = u"黑体"_s;
            f.fontSize = "";
            f.corpName = u"公司"_s;
            f.rowHeight = 30;
        });
}

void TestSettings::readOptionsForm()
{
    QFETCH(QByteArray, file);
    QFETCH(OptionsForm, expected);
    const QString path = settings::configPath();
    if (!file.isNull())
        QVERIFY(writeBytes(path, file));
    QCOMPARE(settings::readOptionsForm(path), expected);
}

void TestSettings::writeOptionsForm_data()
{
    QTest::addColumn<OptionsForm>("form");
    QTest::addColumn<QByteArray>("expectedFile");
    QTest::addColumn<AppOptions>("expectedOptions");

    OptionsForm off;
    off.autoSave = false;
    off.interval = "15";
    off.rowHeight = 30;
    off.fontName = u"黑体"_s;
    off.fontSize = "12";
    off.corpName = u"公司"_s;
    // SaveTime, SaveHint and ToolBarSign keep the values loaded at start-up.
    AppOptions offOptions = sentinelOptions();
    offOptions.RowHigh = 30;
    offOptions.FontName = u"黑体"_s;
    offOptions.FontSize = 12;
    offOptions.Recalc = "1";
    offOptions.PrintRep = 0;
    offOptions.GjFormula = 0;
    QTest::newRow("auto-save off writes an empty SaveTime")
        << off
        << QByteArray("[System]\r\nRowHigh=30\r\nFontName=\xBA\xDA\xCC\xE5\r\nFontSize=12\r\n"
                      "CardCorpName=\xB9\xAB\xCB\xBE\r\nSaveTime=\r\nSaveHint=1\r\n"
                      "ToolBarSign=1\r\nRecalc=1\r\nPrintRep=0\r\nGjFormula=0\r\n")
        << offOptions;

    OptionsForm on;
    on.autoSave = true;
    on.interval = "abc";
    on.askBeforeSave = false;
    on.fontSize = "x";
    on.showSymbolBar = false;
    on.recalc = false;
    on.printReplace = true;
    on.formulaSet = 1;
    AppOptions onOptions = sentinelOptions();
    onOptions.RowHigh = 25;
    onOptions.FontName = u"宋体"_s;
    onOptions.FontSize = 9;
    onOptions.Recalc = "0";
    onOptions.PrintRep = 1;
    onOptions.GjFormula = 1;
    QTest::newRow("auto-save on writes the interval as typed")
        << on
        << QByteArray("[System]\r\nRowHigh=25\r\nFontName=\xCB\xCE\xCC\xE5\r\nFontSize=x\r\n"
                      "CardCorpName=\r\nSaveTime=abc\r\nSaveHint=0\r\n"
                      "ToolBarSign=0\r\nRecalc=0\r\nPrintRep=1\r\nGjFormula=1\r\n")
        << onOptions;
}

void TestSettings::writeOptionsForm()
{
    QFETCH(OptionsForm, form);
    QFETCH(QByteArray, expectedFile);
    QFETCH(AppOptions, expectedOptions);

    const QString path = settings::configPath();
    AppOptions options = sentinelOptions();
    QString error;
    QVERIFY2(settings::writeOptionsForm(path, form, options, &error), qPrintable(error));
    QCOMPARE(readBytes(path), expectedFile);
    QCOMPARE(options, expectedOptions);
}

void TestSettings::optionsFormReadsBackAsWritten()
{
    OptionsForm form;
    form.autoSave = true;
    form.interval = "7";
    form.askBeforeSave = false;
    form.rowHeight = 21;
    form.fontName = u"黑体"_s;
    form.fontSize = "11";
    form.showSymbolBar = false;
    form.recalc = false;
    form.printReplace = true;
    form.formulaSet = 1;
    form.corpName = u"公司"_s;

    const QString path = settings::configPath();
    QVERIFY(writeBytes(path, "[PageInfo]\r\nUp=12\r\n[System]\r\nFontSize=9\r\n"));
    AppOptions options;
    QVERIFY(settings::writeOptionsForm(path, form, options));
    QCOMPARE(settings::readOptionsForm(path), form);
    IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.value(u"PageInfo", u"Up"), QStringLiteral("12"));
}

void TestSettings::recentKeepsTenNewestFirst()
{
    RecentFiles recent;
    for (int i = 0; i <= 10; ++i)
        recent.add(QStringLiteral("/p%1").arg(i));
    QCOMPARE(recent.count(), 10);
    QStringList expected;
    for (int i = 10; i >= 1; --i)
        expected << QStringLiteral("/p%1").arg(i);
    QCOMPARE(recent.paths(), expected);
    QCOMPARE(recent.caption(0), QStringLiteral("1 /p10"));
    QCOMPARE(recent.caption(8), QStringLiteral("9 /p2"));
    QCOMPARE(recent.caption(9), QStringLiteral("0 /p1"));
    QCOMPARE(RecentFiles::pathOf(recent.caption(9)), QStringLiteral("/p1"));
}

void TestSettings::recentReAddMovesToTop()
{
    RecentFiles recent;
    for (int i = 0; i < 10; ++i)
        recent.add(QStringLiteral("/p%1").arg(i));
    recent.add(QStringLiteral("/p0")); // the oldest: moved, nothing dropped
    QCOMPARE(recent.count(), 10);
    QCOMPARE(recent.caption(0), QStringLiteral("1 /p0"));
    QCOMPARE(recent.caption(1), QStringLiteral("2 /p9"));
    QCOMPARE(recent.caption(9), QStringLiteral("0 /p1"));

    recent.add(QStringLiteral("/P0")); // another path: letter case counts
    QCOMPARE(recent.count(), 10);
    QCOMPARE(recent.paths().mid(0, 2), QStringList({"/P0", "/p0"}));
    QCOMPARE(recent.caption(1), QStringLiteral("2 /p0"));
    QVERIFY(!recent.paths().contains(QStringLiteral("/p1")));
}

void TestSettings::recentLoad()
{
    RecentFiles recent;
    recent.add(QStringLiteral("/old"));
    recent.load(parsed("[File]\r\nFile3=/d.btl\r\n"));
    QCOMPARE(recent.count(), 1);
    QCOMPARE(recent.caption(0), QStringLiteral("4 /d.btl"));

    recent.load(
        parsed(gbk(u"[file]\r\nFile9=/z\r\nFile0=\r\nfile1=/钢筋.btl\r\nFile2=\r\nX=/x"_s)));
    QCOMPARE(recent.paths(), QStringList({u"/钢筋.btl"_s, "/z"}));
    QCOMPARE(recent.caption(0), u"2 /钢筋.btl"_s);
    QCOMPARE(recent.caption(1), QStringLiteral("0 /z"));
}

void TestSettings::recentStore()
{
    IniFile ini = parsed("[File]\r\nFile0=/a\r\nFile1=/b\r\nFile2=/c\r\nFile3=/d\r\n");
    RecentFiles recent;
    recent.add(QStringLiteral("/x"));
    recent.add(QStringLiteral("/y"));
    recent.store(ini);
    QCOMPARE(
        ini.toBytes(), QByteArray("[File]\r\nFile0=/y\r\nFile1=/x\r\nFile2=/c\r\nFile3=/d\r\n"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
