#pragma once

#include "document/DocumentWindow.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

// A control of a dialog by its object name; warns when there is none.
template<typename T>
T *control(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning("no control %s", name);
    return widget;
}

// What a test saw of a modal window it answered.
struct Seen
{
    bool shown = false;
    QString title;
    QString text; // of a message box
    QString folder; // of a file dialog
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};
using SeenPtr = std::shared_ptr<Seen>;

// Acts on the next modal window of type T as soon as it shows.
template<class T>
void onModal(QObject *owner, std::function<void(T *)> act)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, act] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(window);
    });
    timer->start();
}

// Clicks `button` in the next message box; `then` runs first, to wait for what follows.
SeenPtr answer(QObject *owner, QMessageBox::StandardButton button, std::function<void()> then = {});
// Types `name` into the next file dialog and accepts it; an empty name cancels the dialog.
SeenPtr chooseFile(QObject *owner, const QString &name, std::function<void()> then = {});

// A bar list on disk with a member name in row 1.
void writeDocument(const QString &path, const QString &member = QStringLiteral("柱"));
QString memberInFile(const QString &path);
QByteArray readAll(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes);

// A main window over a fresh program folder (BARTALLY_HOME) and XDG data folder, driven by
// real key and mouse events. A message or dialog that no test answers is recorded, closed
// and fails the test.
class ShellFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    void start();
    QString home(const QString &name = {}) const;
    QAction *action(const char *name) const;
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    document::TFrmChild *newDocument();
    // Clicks the cell, opens its editor with F2, types and leaves the cell with Enter.
    void typeInto(document::TFrmChild *child, int column, int row, const QString &text);
    QStringList fileMenu() const;

    QTemporaryDir m_xdg;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<shell::TFrmMain> m_main;

private:
    void watchModals();

    QTimer m_watch;
    QPointer<QWidget> m_modal;
    QElapsedTimer m_modalSince;
    QStringList m_unexpected;
};
