/*
 * Drives the page setup dialog TFrmPageSet through its named child controls. The tests check what
 * it shows from a settings file, its size, layout and Tab order, how its edits filter keys, and
 * what it writes to the file. init() points BARTALLY_HOME at a fresh temporary directory before
 * each test, and the tests then read and write the file at settings::configPath(). Helpers read
 * the controls back into a PageSetupValues so they can be compared with dialog.values().
 * MessageBoxAnswer captures the icon, title and text of the message box the dialog raises, and the
 * chooseFont member is replaced so that tests answer the font chooser themselves. Where nothing
 * may be written, the file's bytes before and after are compared.
 */
#include "reports/PageSetDialog.h"
#include "settings/AppOptions.h"
#include "settings/IniFile.h"

#include "MessageBoxAnswer.h"
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabBar>
#include <QTabWidget>

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using reports::PageSetupValues;
using reports::TFrmPageSet;

// Lets PageSetupValues serve as a QFETCH column type.
Q_DECLARE_METATYPE(reports::PageSetupValues)

namespace reports {

// Declared in the type's own namespace so that QCOMPARE finds it and prints both values when two
// PageSetupValues differ. Margins are printed in the order up, down, left, right, header, footer,
// followed by the centring and orientation flags, the border options and the eight quoted texts.
char *toString(const PageSetupValues &v)
{
    const PageSettings &p = v.page;
    return QTest::toString(u"{margins %1 %2 %3 %4 %5 %6, centre %7 %8, portrait %9, "_s.arg(p.up)
                               .arg(p.down)
                               .arg(p.left)
                               .arg(p.right)
                               .arg(p.header)
                               .arg(p.footer)
                               .arg(p.centerHorizontally)
                               .arg(p.centerVertically)
                               .arg(p.portrait)
        + u"border %1, extend %2, twips %3, "_s.arg(p.boldOuterBorder)
              .arg(p.extendToPageHeight)
              .arg(p.lineTwips)
        + u"\"%1\" \"%2\" \"%3\" \"%4\" \"%5\" \"%6\" \"%7\" \"%8\"}"_s.arg(v.captionFont,
            v.captionSize, v.headFont, v.headSize, v.contentFont, v.contentSize, v.headRowHeight,
            v.contentHeight));
}

} // namespace reports

namespace {

// The edits that numberEditsTakeDigitsAndPoint expects to accept only digits and a point.
const char *const NumberEdits[]
    = {"TxtCaptionSize", "TxtHeadSize", "TxtContentSize", "TxtHeadRowHeight", "TxtContentHeight"};

// Returns "(missing)" when the file can't be opened, so an absent file compares as a distinct
// value. A file absent both before and after still compares equal.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// True only if the file opened and every byte was written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The full settings row writes its font names as GBK bytes, and the dialog must show them as the
// original Chinese text.
QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// Larger than a settings file may be: it is refused unread.
QByteArray oversizedFile()
{
    // One comment line of MaxFileSize bytes alone reaches the limit, and the header and Up line
    // push the file past it. showsFile expects defaults from such a file, and
    // writeFailureStaysOpen expects saving over it to fail.
    return "[PageInfo]\r\nUp=50\r\n;" + QByteArray(settings::IniFile::MaxFileSize, 'x') + "\r\n";
}

// Returns null after a warning when no child has that name. Callers use the result at once, so the
// warning identifies the control that was not found.
template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning("no control %s", name);
    return widget;
}

QString text(QWidget *dialog, const char *edit)
{
    return child<QLineEdit>(dialog, edit)->text();
}

// What the controls show, read by their names.
PageSetupValues shownValues(QWidget *d)
{
    PageSetupValues v;
    reports::PageSettings &p = v.page;
    p.up = child<QSpinBox>(d, "RzSpinUp")->value();
    p.down = child<QSpinBox>(d, "RzSpinDown")->value();
    p.left = child<QSpinBox>(d, "RzSpinLeft")->value();
    p.right = child<QSpinBox>(d, "RzSpinRight")->value();
    p.header = child<QSpinBox>(d, "RzSpinHeader")->value();
    p.footer = child<QSpinBox>(d, "RzSpinFooter")->value();
    // CheckBoxVA feeds centerHorizontally and CheckBoxHA feeds centerVertically. editsRoundTrip
    // depends on this: clicking CheckBoxHA must write CenterVertAlign=1.
    p.centerHorizontally = child<QCheckBox>(d, "CheckBoxVA")->isChecked();
    p.centerVertically = child<QCheckBox>(d, "CheckBoxHA")->isChecked();
    // Portrait is read from RadioBtnZX alone. showsFile separately requires RadioBtnHX to hold the
    // opposite state.
    p.portrait = child<QRadioButton>(d, "RadioBtnZX")->isChecked();
    p.boldOuterBorder = child<QCheckBox>(d, "CheckBoxBorLine")->isChecked();
    p.extendToPageHeight = child<QCheckBox>(d, "CheckBoxExtendPrint")->isChecked();
    p.lineTwips = child<QSpinBox>(d, "RzSpinLineTwips")->value();
    v.captionFont = text(d, "TxtCaptionFont");
    v.captionSize = text(d, "TxtCaptionSize");
    v.headFont = text(d, "TxtHeadFont");
    v.headSize = text(d, "TxtHeadSize");
    v.contentFont = text(d, "TxtContentFont");
    v.contentSize = text(d, "TxtContentSize");
    v.headRowHeight = text(d, "TxtHeadRowHeight");
    v.contentHeight = text(d, "TxtContentHeight");
    return v;
}

// Snapshots every edit whose name starts with "Txt", keyed by name, so a test can prove that only
// the edits it expects have changed.
QMap<QString, QString> editTexts(QWidget *dialog)
{
    QMap<QString, QString> texts;
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        if (edit->objectName().startsWith(u"Txt"))
            texts[edit->objectName()] = edit->text();
    return texts;
}

// Where a widget sits inside the dialog; a spin box's inner edit counts as the spin box.
QRect placeIn(QWidget *dialog, QWidget *widget)
{
    // A spin box's text is an inner line edit. Measuring from the spin box makes the inner edit
    // and its owner report the same place.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
        widget = spin;
    return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
}

} // namespace

class TestPageSetup : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void showsFile_data();
    void showsFile();
    void window();
    void everyControlFits_data();
    void everyControlFits();
    void tabOrderFollowsRows_data();
    void tabOrderFollowsRows();
    void okWithoutFileWritesEveryKey();
    void editsRoundTrip();
    void enterAndEscape_data();
    void enterAndEscape();
    void numberEditsTakeDigitsAndPoint_data();
    void numberEditsTakeDigitsAndPoint();
    void numberEditsKeepEditingKeys();
    void fontButtons_data();
    void fontButtons();
    void fontButtonRefusesNonInteger_data();
    void fontButtonRefusesNonInteger();
    void writeFailureStaysOpen_data();
    void writeFailureStaysOpen();
    void marginsLeaveRoomForTheTable_data();
    void marginsLeaveRoomForTheTable();

private:
    // Replaced in every init(). The old directory is removed when the unique_ptr drops it.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestPageSetup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("BARTALLY_HOME", m_home->path().toLocal8Bit());
}

void TestPageSetup::showsFile_data()
{
    // A null array means no file is written at all, which differs from writing an empty file.
    QTest::addColumn<QByteArray>("file"); // SteelConfig.ini; null: none
    QTest::addColumn<PageSetupValues>("shown");

    QTest::newRow("no file") << QByteArray() << PageSetupValues();
    QTest::newRow("other sections only")
        << QByteArray("[System]\r\nRowHigh=30\r\n") << PageSetupValues();
    PageSetupValues up;
    up.page.up = 20;
    QTest::newRow("missing keys give defaults") << QByteArray("[PageInfo]\r\nUp=20\r\n") << up;
    // LineTwips=0 in the file shows the default, which okWithoutFileWritesEveryKey shows to be 4.
    QTest::newRow("line width 0 shows 4")
        << QByteArray("[PageInfo]\r\nLineTwips=0\r\n") << PageSetupValues();
    QTest::newRow("unreadable file shows defaults") << oversizedFile() << PageSetupValues();

    PageSetupValues full;
    // Aggregate order is up, down, left, right, header, footer, so the file's Header=5 and
    // Footer=7 land in the last two.
    full.page = {1, 2, 3, 4, 5, 7};
    full.page.centerHorizontally = true;
    full.page.centerVertically = false;
    full.page.portrait = true;
    full.page.boldOuterBorder = false;
    full.page.extendToPageHeight = false;
    full.page.lineTwips = 9;
    full.captionFont = u"楷体"_s;
    full.captionSize = u"16"_s;
    full.headFont = u"仿宋"_s;
    full.headSize = u"10.5"_s;
    full.contentFont = u"隶书"_s;
    full.contentSize = u"9"_s;
    full.headRowHeight = u"25"_s;
    full.contentHeight = u"18.5"_s;
    QTest::newRow("every key set")
        << gbk(u"[PageInfo]\r\nUp=1\r\nDown=2\r\nLeft=3\r\nRight=4\r\nHeader=5\r\nFooter=7\r\n"
               u"CenterHorzAlign=1\r\nCenterVertAlign=0\r\nOrientation=1\r\nBordersLine=0\r\n"
               u"ExtendPrint=0\r\nLineTwips=9\r\n[ReportFormat]\r\nCaptionFont=楷体\r\n"
               u"CaptionSize=16\r\nHeadFont=仿宋\r\nHeadSize=10.5\r\nContentFont=隶书\r\n"
               u"ContentSize=9\r\nHeadRowHeight=25\r\nContentHeight=18.5\r\n"_s)
        << full;
}

void TestPageSetup::showsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(PageSetupValues, shown);
    // For the null row the directory stays empty, so the dialog opens with no file.
    if (!file.isNull())
        QVERIFY(writeBytes(settings::configPath(), file));
    TFrmPageSet dialog(settings::configPath());
    QCOMPARE(shownValues(&dialog), shown);
    QCOMPARE(dialog.values(), shown);
    // The two orientation radios must never both show the same state.
    QVERIFY(child<QRadioButton>(&dialog, "RadioBtnHX")->isChecked() != shown.page.portrait);
}

void TestPageSetup::window()
{
    QWidget mainWindow;
    // A small parent window at the screen's corner: the dialog must still centre on the screen,
    // within 4 pixels of Manhattan distance, not on the parent.
    mainWindow.setGeometry(20, 20, 200, 150);
    mainWindow.show();
    TFrmPageSet dialog(settings::configPath(), &mainWindow);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.windowTitle(), u"页面设置"_s);
    QCOMPARE(dialog.size(), QSize(439, 305));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const QPoint offCentre
        = dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 4,
        qPrintable(u"%1 %2"_s.arg(offCentre.x()).arg(offCentre.y())));
    auto *tabs = dialog.findChild<QTabWidget *>();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), u" 页面 "_s);
    QCOMPARE(tabs->tabText(1), u" 综合 "_s);
    // As the default button, BtnOK is what Enter in a margin box triggers in enterAndEscape.
    QVERIFY(child<QPushButton>(&dialog, "BtnOK")->isDefault());
}

void TestPageSetup::everyControlFits_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("page") << 0;
    QTest::newRow("general") << 1;
}

// Nothing squeezed below the size its text needs, nothing past the dialog's edge.
void TestPageSetup::everyControlFits()
{
    QFETCH(int, tab);
    TFrmPageSet dialog(settings::configPath());
    dialog.findChild<QTabWidget *>()->setCurrentIndex(tab);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Walks every descendant, including tab pages and spin-box inner edits. Hidden widgets, such
    // as those on the other tab, are skipped.
    for (QWidget *widget : dialog.findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        const QString name = widget->objectName().isEmpty()
            ? QString::fromLatin1(widget->metaObject()->className())
            : widget->objectName();
        QVERIFY2(dialog.rect().contains(placeIn(&dialog, widget)), qPrintable(name));
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)
            || qobject_cast<QGroupBox *>(widget)) {
            // Labels and buttons must reach their sizeHint, while group boxes need only their
            // minimumSizeHint.
            QSize needed = qobject_cast<QGroupBox *>(widget) ? widget->minimumSizeHint()
                                                             : widget->sizeHint();
            // A push button's hint holds the style's preferred width; its text needs less.
            if (auto *push = qobject_cast<QPushButton *>(widget))
                needed = push->fontMetrics().size(Qt::TextShowMnemonic, push->text()) + QSize(8, 4);
            // The message gives the control's name, its actual size and the size it needs.
            QVERIFY2(widget->width() >= needed.width() && widget->height() >= needed.height(),
                qPrintable(u"%1 %2×%3 < %4×%5"_s.arg(name)
                               .arg(widget->width())
                               .arg(widget->height())
                               .arg(needed.width())
                               .arg(needed.height())));
        }
    }
}

void TestPageSetup::tabOrderFollowsRows_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("controls"); // on the page, in the order Tab reaches them

    QTest::newRow("page") << 0
                          << QStringList {u"RadioBtnHX"_s, u"RzSpinUp"_s, u"RzSpinDown"_s,
                                 u"RzSpinLeft"_s, u"RzSpinRight"_s, u"RzSpinHeader"_s,
                                 u"RzSpinFooter"_s, u"CheckBoxVA"_s, u"CheckBoxHA"_s};
    QTest::newRow("general") << 1
                             << QStringList {u"CheckBoxBorLine"_s, u"CheckBoxExtendPrint"_s,
                                    u"RzSpinLineTwips"_s, u"TxtCaptionFont"_s, u"BtnChanel"_s,
                                    u"TxtCaptionSize"_s, u"TxtHeadFont"_s, u"BtnChanel1"_s,
                                    u"TxtHeadSize"_s, u"TxtContentFont"_s, u"BtnChanel2"_s,
                                    u"TxtContentSize"_s, u"TxtHeadRowHeight"_s,
                                    u"TxtContentHeight"_s};
}

// Tab walks the shown page row by row, left to right, then the buttons, then the tab bar.
void TestPageSetup::tabOrderFollowsRows()
{
    QFETCH(int, tab);
    QFETCH(QStringList, controls);
    TFrmPageSet dialog(settings::configPath());
    auto *tabs = dialog.findChild<QTabWidget *>();
    tabs->setCurrentIndex(tab);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Focus starts on the tab bar, so the first Tab enters the page. The loop stops when focus
    // comes back to the bar, and gives up after 40 presses.
    tabs->tabBar()->setFocus();

    QStringList reached;
    QList<QRect> places;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (focus == tabs->tabBar())
            break;
        // Focus lands on a spin box's inner edit, so it is mapped back to the spin box, whose name
        // is the one listed.
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus->parentWidget()))
            focus = spin;
        reached << focus->objectName();
        places << placeIn(&dialog, focus);
    }
    // The page's controls come first, then the OK and Cancel buttons.
    QCOMPARE(reached, controls + QStringList({u"BtnOK"_s, u"BtnCancel"_s}));
    for (qsizetype i = 1; i < controls.size(); ++i) {
        const QRect a = places[i - 1], b = places[i];
        // Two controls share a row when their centres differ in height by less than half the
        // earlier one's height; on a row each must start further right, otherwise it must sit
        // lower. Only the listed controls are checked, not the buttons.
        const bool sameRow = qAbs(a.center().y() - b.center().y()) < a.height() / 2;
        QVERIFY2(sameRow ? b.left() > a.left() : b.top() > a.top(), qPrintable(reached[i]));
    }
}

void TestPageSetup::okWithoutFileWritesEveryKey()
{
    const QString path = settings::configPath();
    TFrmPageSet dialog(path);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
    // With no file present, OK must still accept, and the loop below requires every key of both
    // sections to be written with its default.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    settings::IniFile ini(path);
    QVERIFY(ini.load());
    const std::pair<QStringView, QString> pageInfo[] = {{u"Up", u"10"_s}, {u"Down", u"6"_s},
        {u"Left", u"13"_s}, {u"Right", u"13"_s}, {u"Header", u"13"_s}, {u"Footer", u"6"_s},
        {u"CenterHorzAlign", u"0"_s}, {u"CenterVertAlign", u"0"_s}, {u"Orientation", u"0"_s},
        {u"BordersLine", u"1"_s}, {u"ExtendPrint", u"1"_s}, {u"LineTwips", u"4"_s}};
    for (const auto &[key, value] : pageInfo)
        QCOMPARE(ini.value(u"PageInfo", key, u"(missing)"_s), value);
    const std::pair<QStringView, QString> format[]
        = {{u"CaptionFont", u"黑体"_s}, {u"CaptionSize", u"14"_s}, {u"HeadFont", u"宋体"_s},
            {u"HeadSize", u"10"_s}, {u"ContentFont", u"宋体"_s}, {u"ContentSize", u"10"_s},
            {u"HeadRowHeight", u"21"_s}, {u"ContentHeight", u"20"_s}};
    for (const auto &[key, value] : format)
        QCOMPARE(ini.value(u"ReportFormat", key, u"(missing)"_s), value);
}

// What the user changes is written, and the next dialog shows it.
void TestPageSetup::editsRoundTrip()
{
    const QString path = settings::configPath();
    // The file holds another section plus LineTwips=0. After OK, that section must survive, and
    // LineTwips must be written as the shown 4.
    QVERIFY(writeBytes(path, "[System]\r\nRowHigh=30\r\n[PageInfo]\r\nLineTwips=0\r\n"));
    PageSetupValues expected;
    {
        TFrmPageSet dialog(path);
        dialog.show();
        QTest::mouseClick(child<QRadioButton>(&dialog, "RadioBtnZX"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(&dialog, "CheckBoxHA"), Qt::LeftButton);
        QSpinBox *left = child<QSpinBox>(&dialog, "RzSpinLeft");
        // Selecting all first makes the typed "25" replace the old value instead of adding to it.
        left->selectAll();
        QTest::keyClicks(left, u"25"_s);
        auto *tabs = dialog.findChild<QTabWidget *>();
        tabs->setCurrentIndex(1);
        QTest::mouseClick(child<QCheckBox>(&dialog, "CheckBoxBorLine"), Qt::LeftButton);
        QLineEdit *headSize = child<QLineEdit>(&dialog, "TxtHeadSize");
        headSize->selectAll();
        QTest::keyClicks(headSize, u"10.5"_s);
        // setText skips key filtering; a font edit takes any text anyway.
        child<QLineEdit>(&dialog, "TxtContentFont")->setText(u"楷体"_s);

        expected.page.portrait = true;
        expected.page.centerVertically = true;
        expected.page.left = 25;
        expected.page.boldOuterBorder = false;
        expected.headSize = u"10.5"_s;
        expected.contentFont = u"楷体"_s;
        // values() must already match the controls before OK is pressed.
        QCOMPARE(dialog.values(), expected);
        QTest::mouseClick(child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    settings::IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.value(u"PageInfo", u"Orientation"), u"1"_s);
    QCOMPARE(ini.value(u"PageInfo", u"BordersLine"), u"0"_s);
    QCOMPARE(ini.value(u"PageInfo", u"CenterVertAlign"), u"1"_s);
    QCOMPARE(ini.value(u"PageInfo", u"LineTwips"), u"4"_s);
    QCOMPARE(ini.value(u"ReportFormat", u"HeadSize"), u"10.5"_s);
    QCOMPARE(ini.value(u"System", u"RowHigh"), u"30"_s);

    TFrmPageSet again(path);
    QCOMPARE(shownValues(&again), expected);
}

void TestPageSetup::enterAndEscape_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("written");
    QTest::newRow("Enter confirms") << Qt::Key_Return << true;
    QTest::newRow("Esc cancels") << Qt::Key_Escape << false;
}

// Pressed in a margin box after typing a value.
void TestPageSetup::enterAndEscape()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, written);
    const QString path = settings::configPath();
    // Esc must leave these bytes exactly as they were, not merely keep the same Up value.
    const QByteArray before("[PageInfo]\r\nUp=12\r\n");
    QVERIFY(writeBytes(path, before));
    TFrmPageSet dialog(path);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QSpinBox *up = child<QSpinBox>(&dialog, "RzSpinUp");
    up->setFocus();
    up->selectAll();
    QTest::keyClicks(up, u"33"_s);
    // The key goes to the spin box. Return must reach the default OK button and write 33; Escape
    // must reject and keep 12.
    QTest::keyClick(up, key);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(written ? QDialog::Accepted : QDialog::Rejected));
    settings::IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.value(u"PageInfo", u"Up"), written ? u"33"_s : u"12"_s);
    if (!written)
        QCOMPARE(readBytes(path), before);
}

void TestPageSetup::numberEditsTakeDigitsAndPoint_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("result"); // after typing "1a.2b -"
    for (const char *edit : NumberEdits)
        QTest::newRow(edit) << QString::fromLatin1(edit) << QString() << u"1.2"_s;
    QTest::newRow("after letters from the file")
        << u"TxtHeadRowHeight"_s << u"2pt"_s << u"2pt1.2"_s;
    QTest::newRow("font names take anything") << u"TxtCaptionFont"_s << QString() << u"1a.2b -"_s;
}

void TestPageSetup::numberEditsTakeDigitsAndPoint()
{
    QFETCH(QString, edit);
    QFETCH(QString, before);
    QFETCH(QString, result);
    TFrmPageSet dialog(settings::configPath());
    dialog.show();
    QLineEdit *line = child<QLineEdit>(&dialog, qPrintable(edit));
    line->setText(before);
    QTest::keyClicks(line, u"1a.2b -"_s);
    QCOMPARE(line->text(), result);
    // A typed space or minus must not close the dialog.
    QVERIFY(dialog.isVisible());
}

// Works through the keys on "123": Home then Delete gives "23", End then Backspace gives "2", and
// Left puts the cursor before the 2, so typing 9 gives "92".
void TestPageSetup::numberEditsKeepEditingKeys()
{
    TFrmPageSet dialog(settings::configPath());
    dialog.show();
    QLineEdit *size = child<QLineEdit>(&dialog, "TxtContentSize");
    size->clear();
    QTest::keyClicks(size, u"123"_s);
    QTest::keyClick(size, Qt::Key_Home);
    QTest::keyClick(size, Qt::Key_Delete);
    QTest::keyClick(size, Qt::Key_End);
    QTest::keyClick(size, Qt::Key_Backspace);
    QTest::keyClick(size, Qt::Key_Left);
    QTest::keyClicks(size, u"9"_s);
    QCOMPARE(size->text(), u"92"_s);

    // Pasting "4x5" is refused as a whole. Pasting "4.5" goes in at the cursor after the 9, which
    // gives "94.52".
    QGuiApplication::clipboard()->setText(u"4x5"_s);
    QTest::keySequence(size, QKeySequence::Paste);
    QCOMPARE(size->text(), u"92"_s);
    QGuiApplication::clipboard()->setText(u"4.5"_s);
    QTest::keySequence(size, QKeySequence::Paste);
    QCOMPARE(size->text(), u"94.52"_s);
}

void TestPageSetup::fontButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fontEdit");
    QTest::addColumn<QString>("sizeEdit");
    QTest::addColumn<bool>("confirm");

    QTest::newRow("caption") << u"BtnChanel"_s << u"TxtCaptionFont"_s << u"TxtCaptionSize"_s
                             << true;
    QTest::newRow("head") << u"BtnChanel1"_s << u"TxtHeadFont"_s << u"TxtHeadSize"_s << true;
    QTest::newRow("content") << u"BtnChanel2"_s << u"TxtContentFont"_s << u"TxtContentSize"_s
                             << true;
    QTest::newRow("cancelled") << u"BtnChanel1"_s << u"TxtHeadFont"_s << u"TxtHeadSize"_s << false;
}

// The chooser starts from the row's own font and size and fills that row only.
void TestPageSetup::fontButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, fontEdit);
    QFETCH(QString, sizeEdit);
    QFETCH(bool, confirm);
    TFrmPageSet dialog(settings::configPath());
    dialog.show();
    child<QLineEdit>(&dialog, qPrintable(fontEdit))->setText(u"楷体"_s);
    child<QLineEdit>(&dialog, qPrintable(sizeEdit))->setText(u"12"_s);
    QMap<QString, QString> expected = editTexts(&dialog);

    QList<QFont> asked;
    // The test answers the font chooser itself: it records the starting font it is given, and
    // std::nullopt stands for cancel.
    dialog.chooseFont = [&](const QFont &initial) -> std::optional<QFont> {
        asked << initial;
        if (!confirm)
            return std::nullopt;
        return QFont(u"Courier New"_s, 16);
    };
    dialog.findChild<QTabWidget *>()->setCurrentIndex(1);
    QTest::mouseClick(child<QPushButton>(&dialog, qPrintable(button)), Qt::LeftButton);

    // The chooser must be asked exactly once, starting from that row's own edits: family 楷体 at
    // size 12.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].family(), u"楷体"_s);
    QCOMPARE(asked[0].pointSize(), 12);
    // Only a confirmed choice changes that row's font and size edits. Every other edit must equal
    // the earlier snapshot.
    if (confirm) {
        expected[fontEdit] = u"Courier New"_s;
        expected[sizeEdit] = u"16"_s;
    }
    QCOMPARE(editTexts(&dialog), expected);
}

void TestPageSetup::fontButtonRefusesNonInteger_data()
{
    QTest::addColumn<QString>("size");
    QTest::newRow("decimal") << u"10.5"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("point only") << u"."_s;
}

void TestPageSetup::fontButtonRefusesNonInteger()
{
    QFETCH(QString, size);
    TFrmPageSet dialog(settings::configPath());
    dialog.show();
    child<QLineEdit>(&dialog, "TxtHeadSize")->setText(size);
    const QMap<QString, QString> before = editTexts(&dialog);
    bool asked = false;
    dialog.chooseFont = [&](const QFont &) -> std::optional<QFont> {
        asked = true;
        return QFont(u"Courier New"_s, 16);
    };
    dialog.findChild<QTabWidget *>()->setCurrentIndex(1);

    // Constructed before the click that raises the message box, so the box is captured.
    MessageBoxAnswer answer;
    QTest::mouseClick(child<QPushButton>(&dialog, "BtnChanel1"), Qt::LeftButton);
    QTRY_VERIFY(answer.seen());
    QCOMPARE(answer.icon, QMessageBox::Warning);
    QCOMPARE(answer.title, u"错误"_s);
    // The warning quotes the size text that was refused, even when it is empty.
    QCOMPARE(answer.text, u"\"%1\"不是有效的整数值"_s.arg(size));
    // The chooser must not run for a size that is not a whole number, and no edit may change.
    QVERIFY(!asked);
    QVERIFY(dialog.isVisible());
    QCOMPARE(editTexts(&dialog), before);
}

void TestPageSetup::writeFailureStaysOpen_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QByteArray>("file"); // SteelConfig.ini; null: none
    QTest::newRow("folder is a file") << true << QByteArray();
    QTest::newRow("file too large to read") << false << oversizedFile();
}

void TestPageSetup::writeFailureStaysOpen()
{
    QFETCH(bool, folderIsAFile);
    QFETCH(QByteArray, file);
    if (folderIsAFile) {
        // Points the home at a regular file, so the settings path lies under a file instead of a
        // folder.
        const QString notAFolder = m_home->filePath(u"place"_s);
        QVERIFY(writeBytes(notAFolder, "x"));
        qputenv("BARTALLY_HOME", notAFolder.toLocal8Bit());
    }
    const QString path = settings::configPath();
    if (!file.isNull())
        QVERIFY(writeBytes(path, file));
    // For the first row this is "(missing)", and after the failed save it must still be.
    const QByteArray before = readBytes(path);

    TFrmPageSet dialog(path);
    dialog.show();
    QTest::mouseClick(child<QRadioButton>(&dialog, "RadioBtnZX"), Qt::LeftButton);
    MessageBoxAnswer answer;
    QTest::mouseClick(child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
    QTRY_VERIFY(answer.seen());
    QCOMPARE(answer.icon, QMessageBox::Critical);
    QCOMPARE(answer.title, u"页面设置"_s);
    QVERIFY2(answer.text.contains(u"SteelConfig.ini"_s), qPrintable(answer.text));
    QVERIFY(dialog.isVisible());
    // Zero is QDialog::Rejected's value; the dialog neither accepted nor closed.
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(readBytes(path), before);
    // The user's change survives the failure, so OK can be tried again.
    QVERIFY(child<QRadioButton>(&dialog, "RadioBtnZX")->isChecked());
}

void TestPageSetup::marginsLeaveRoomForTheTable_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<QList<int>>("margins"); // up, down, left, right, header, footer
    QTest::addColumn<QString>("refusal"); // empty: accepted

    // The rows list six margins in the order up, down, left, right, header, footer. The third
    // column is the phrase the warning must contain, and an empty value means the margins are
    // accepted.
    QTest::newRow("defaults") << false << QList<int> {12, 10, 20, 12, 20, 8} << QString();
    QTest::newRow("99 mm left and right, portrait")
        << true << QList<int> {12, 10, 99, 99, 20, 8} << u"左边距或右边距"_s;
    QTest::newRow("99 mm top and bottom, landscape")
        << false << QList<int> {99, 99, 20, 12, 0, 0} << u"上下边距"_s;
    // Header and footer heights count toward the vertical space, so these values are refused even
    // though the top and bottom margins are the same as an accepted case.
    QTest::newRow("header and footer count too")
        << false << QList<int> {45, 45, 20, 12, 45, 45} << u"页眉、页脚高"_s;
    QTest::newRow("50 mm left for the table")
        << true << QList<int> {12, 10, 80, 80, 20, 8} << QString();
}

// Margins that leave too little of the page for the table are refused with the reason and
// nothing is written; the dialog stays open for the user to mend them.
void TestPageSetup::marginsLeaveRoomForTheTable()
{
    QFETCH(bool, portrait);
    QFETCH(QList<int>, margins);
    QFETCH(QString, refusal);
    const QString path = settings::configPath();
    const QByteArray before = readBytes(path);

    TFrmPageSet dialog(path);
    dialog.show();
    // The orientation is set before the margins, so they are checked against that orientation's
    // page.
    QTest::mouseClick(
        child<QRadioButton>(&dialog, portrait ? "RadioBtnZX" : "RadioBtnHX"), Qt::LeftButton);
    const char *spins[] = {
        "RzSpinUp", "RzSpinDown", "RzSpinLeft", "RzSpinRight", "RzSpinHeader", "RzSpinFooter"};
    // The spin names follow the same order as the data column.
    for (int i = 0; i < 6; ++i)
        child<QSpinBox>(&dialog, spins[i])->setValue(margins[i]);
    MessageBoxAnswer answer;
    QTest::mouseClick(child<QPushButton>(&dialog, "BtnOK"), Qt::LeftButton);
    // An accepted row ends here without reading the file.
    if (refusal.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        return;
    }
    QTRY_VERIFY(answer.seen());
    QCOMPARE(answer.icon, QMessageBox::Warning);
    QVERIFY2(answer.text.contains(refusal), qPrintable(answer.text));
    QVERIFY(dialog.isVisible());
    // A refused row must leave the file byte-for-byte as it was.
    QCOMPARE(readBytes(path), before);
}

// Builds a full QApplication, because these tests create and show widgets.
QTEST_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
