#include "MainWindow.h"
#include "MainIcons.h"
#include "SplashScreen.h"
#include "grid/ChineseFonts.h"
#include "grid/SymbolFont.h"
#include "library/ShapeLibrary.h"
#include "settings/ProgramFolder.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include <exception>

namespace {

// An error that reaches the event loop is shown with its text, and the program goes on.
class BarTallyApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &error) {
            ui::showMessage(activeWindow(), QString::fromUtf8(error.what()));
        }
        return false;
    }
};

// The font with the grade symbols, when it lies beside the program.
void loadSymbolFont()
{
    const QString path = settings::programFile(QStringLiteral("MCEUDC.TTE"));
    if (QFileInfo::exists(path))
        grid::loadSymbolFont(path);
    // Every window's text, dialogs included, takes the symbols from it.
    QApplication::setFont(grid::withGradeSymbols(QApplication::font()));
}

} // namespace

int main(int argc, char *argv[])
{
    grid::useChineseFonts();
    BarTallyApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(shell::ProgramTitle));
    // Lets the desktop match the windows to the entry the file association writes.
    QGuiApplication::setDesktopFileName(QStringLiteral("bartally"));
    QApplication::setWindowIcon(shell::toolIcon(QStringLiteral("TBbtnGjGcl"), nullptr));
    loadSymbolFont();
    // The program speaks Chinese whatever the desktop's language: so do Qt's own dialogs.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    auto *splash = new shell::TFrmSplash;
    splash->showAndWait();
    shell::TFrmMain window;
    // A library that cannot be read is reported here, once; the program goes on without it.
    window.createShapeDialogs(
        std::make_unique<library::TDataModuleFrm>(library::shapeLibraryPath()));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        window.setStartupFile(arguments.at(1));
    delete splash;

    // Without a window manager "maximised" means nothing: start with the whole screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
