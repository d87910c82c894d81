/*
 * Test helpers that drive the real main window through key and mouse events. answer and chooseFile
 * use onModal to wait for the next message box or file dialog. They record what it showed in a
 * shared Seen, run an optional callback while it is still open, then click the button that settles
 * it. ShellFixture points XDG_DATA_HOME at one temporary folder per run and the program's home
 * variable at a fresh one per test. A 100 ms watch closes any modal window left unanswered, and
 * cleanup then fails the test with what it said.
 */
#include "ShellFixture.h"

#include "document/DocumentFile.h"
#include "document/Layout.h"
#include "grid/GridView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

using namespace barlist;
using namespace document;
using namespace grid;

// The Seen is returned at once and filled only when the box appears, so a test reads it after the
// box has been answered; shown stays false if no box came.
SeenPtr answer(QObject *owner, QMessageBox::StandardButton button, std::function<void()> then)
{
    auto seen = std::make_shared<Seen>();
    onModal<QMessageBox>(owner, [=](QMessageBox *box) {
        *seen = {true, box->windowTitle(), box->text(), {}, box->icon(), box->standardButtons()};
        if (then)
            then();
        // When the box has no such button, closing it still unblocks the test, and the recorded
        // text and buttons show what was offered.
        if (QAbstractButton *b = box->button(button))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            box->close(); // the box lacks the button: its text tells the test so
    });
    return seen;
}

namespace {

// Looks up the widget-based file dialog's button box by its object name; returns nullptr when no
// button has the role. This depends on native dialogs being turned off in initTestCase.
QAbstractButton *buttonWithRole(QFileDialog *dialog, QDialogButtonBox::ButtonRole role)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == role)
            return button;
    }
    return nullptr;
}

} // namespace

SeenPtr chooseFile(QObject *owner, const QString &name, std::function<void()> then)
{
    auto seen = std::make_shared<Seen>();
    onModal<QFileDialog>(owner, [=](QFileDialog *dialog) {
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->folder = dialog->directory().absolutePath();
        if (then)
            then();
        if (name.isEmpty()) {
            QTest::mouseClick(buttonWithRole(dialog, QDialogButtonBox::RejectRole), Qt::LeftButton);
            return;
        }
        // The file name field of Qt's widget-based file dialog; clearing it first drops any name
        // the dialog proposed.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->clear();
        QTest::keyClicks(edit, name);
        // Typing can open the completer's popup, which could otherwise catch the click meant for
        // the accept button.
        if (edit->completer() && edit->completer()->popup())
            edit->completer()->popup()->hide();
        QTest::mouseClick(buttonWithRole(dialog, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    });
    return seen;
}

void writeDocument(const QString &path, const QString &member)
{
    Document doc;
    // A new document with empty settings and layout; only the member cell of row 1 is filled, and
    // that cell is what memberInFile reads back.
    doc.setupNew({}, {});
    doc.sheet().setText(ColMember, 1, member);
    QVERIFY(doc.saveAs(path));
}

QString memberInFile(const QString &path)
{
    GridClass sheet;
    barlist::DocumentParameters parameters;
    readDocumentFile(path, sheet, parameters);
    return sheet.text(ColMember, 1);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void ShellFixture::initTestCase()
{
    // Non-native dialogs are widgets that can be found by object name and clicked; native ones
    // could not.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_xdg.isValid());
    // Everything the program writes under its XDG data folder goes into a temporary folder kept
    // for the whole run.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_xdg.path()));
    connect(&m_watch, &QTimer::timeout, this, &ShellFixture::watchModals);
    m_watch.start(100);
}

void ShellFixture::init()
{
    // Replacing the pointer deletes the previous test's folder, so each test starts with an empty
    // home.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("BARTALLY_HOME", QFile::encodeName(m_home->path()));
    m_unexpected.clear();
}

void ShellFixture::cleanup()
{
    // Timers made by onModal whose window never came are direct children of the fixture; deleting
    // them stops them from acting in a later test. m_watch is a member, not a heap object, and
    // must keep running.
    for (QTimer *timer : findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer != &m_watch)
            delete timer;
    }
    if (m_main) {
        // Clearing the modified flags lets the main window close without asking whether to save
        // changes.
        for (TFrmChild *child : m_main->documents())
            child->document().setModified(false);
        m_main.reset();
    }
    QVERIFY2(m_unexpected.isEmpty(), qPrintable(m_unexpected.join(" | ")));
}

// A message or dialog nobody answers would stop the test: it is recorded and closed.
void ShellFixture::watchModals()
{
    // A modal window is closed only when the same one is seen on two polls more than 2000 ms
    // apart; any change of modal window restarts the clock. m_modal is a QPointer, so a deleted
    // window reads as null.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal != m_modal) {
        m_modal = modal;
        m_modalSince.start();
        return;
    }
    if (modal && m_modalSince.elapsed() > 2000) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        m_unexpected << modal->windowTitle() + ": " + (box ? box->text() : QString());
        modal->close();
    }
}

void ShellFixture::start()
{
    m_main = std::make_unique<shell::TFrmMain>();
    m_main->resize(1200, 800);
    m_main->show();
    m_main->activateWindow();
    // Key events sent by press go to the focused widget, so the window must be active before the
    // test types.
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QCoreApplication::processEvents();
}

QString ShellFixture::home(const QString &name) const
{
    // An empty name gives the home folder itself; otherwise a path inside it.
    return name.isEmpty() ? m_home->path() : m_home->filePath(name);
}

QAction *ShellFixture::action(const char *name) const
{
    auto *found = m_main->findChild<QAction *>(QLatin1String(name));
    if (!found)
        qWarning("no action %s", name);
    return found;
}

void ShellFixture::press(int key, Qt::KeyboardModifiers modifiers)
{
    // Without a window manager nothing gives the main window back its activation when a
    // dialog closes.
    if (!QApplication::activeModalWidget() && QApplication::activeWindow() != m_main.get()) {
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }
    // Keys go to the focused widget, or to the main window when nothing has focus.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

document::TFrmChild *ShellFixture::newDocument()
{
    // Ctrl+N counts as working only when it adds exactly one document; otherwise the result is
    // nullptr.
    const auto before = m_main->documents().size();
    press(Qt::Key_N, Qt::ControlModifier);
    if (m_main->documents().size() != before + 1)
        return nullptr;
    return m_main->activeChild();
}

void ShellFixture::typeInto(document::TFrmChild *child, int column, int row, const QString &text)
{
    GridView *view = child->view();
    // Scrolling first keeps the cell's rectangle inside the viewport, so the click lands on that
    // cell.
    view->scrollToCell(column, row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(column, row).center());
    press(Qt::Key_F2);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        } else {
            // What an input method sends for a Chinese character.
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &event);
        }
    }
    press(Qt::Key_Return);
}

QStringList ShellFixture::fileMenu() const
{
    QStringList items;
    // Reads the first menu of the menu bar; separators come out as "-", so a list such as ["New",
    // "-", "Exit"] also checks where the separators are.
    for (QAction *a : m_main->menuBar()->actions().constFirst()->menu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return items;
}
