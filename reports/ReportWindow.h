#pragma once

// What the report windows share: a tool bar over a read-only table, the preview, printing
// and exports, and the one interface through which a window asks and tells its user.

#include <QDialog>
#include <QIcon>
#include <QMessageBox>

#include <functional>
#include <memory>

class QLayout;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace grid {
class GridClass;
class GridView;
} // namespace grid

namespace reports {

class ReportLayout;

// What a report window asks its user and tells them. The window's own dialogs, unless a test
// puts its answers in their place.
class ReportPrompt
{
public:
    virtual ~ReportPrompt() = default;
    // The file to save to, for a filter like "PDF文件(*.pdf)"; empty: cancelled.
    virtual QString savePath(const QString &title, const QString &filter, const QString &suffix)
        = 0;
    // What went wrong in the window's work.
    virtual void message(QMessageBox::Icon icon, const QString &title, const QString &text) = 0;
    // The preview window of a report.
    virtual void preview(ReportLayout &layout) = 0;
    // The system print dialog, then printing; a failure is told there too.
    virtual void print(ReportLayout &layout) = 0;
};

class ReportWindow : public QDialog
{
    Q_OBJECT

public:
    // The image of a tool button by its name; null when there is none.
    using IconSource = std::function<QIcon(const QString &name)>;

    ~ReportWindow() override;

    // Where the window's questions and messages go from now on; nullptr: its own dialogs.
    // Not owned.
    void setPrompt(ReportPrompt *prompt);

protected:
    ReportWindow(
        const QString &objectName, const QString &title, const IconSource &icon, QWidget *parent);

    ReportPrompt &prompt() const { return *m_prompt; }
    QToolBar *toolBar() const { return m_bar; }
    // A button of the tool bar: its image, or its hint as text without one.
    QToolButton *addButton(const char *name, const QString &image, const QString &hint);
    // A row between the tool bar and the table, below those added before.
    void addRow(QLayout *row);
    // The table, read-only, below everything else; it takes the room that is left.
    grid::GridView *addTable(grid::GridClass &table);
    // The window at `size` (no larger than the screen's room) in the middle of the screen.
    void placeOnScreen(QSize size, bool fixedSize = false);

    // At once on the default printer, with the settings as they stand.
    void printOnDefaultPrinter(ReportLayout &layout);
    // Asks where to save, then `write`s there; a failure is told under `title`.
    void exportFile(const QString &title, const QString &filter, const QString &suffix,
        const std::function<bool(const QString &path, QString *error)> &write);

private:
    IconSource m_icon;
    QToolBar *m_bar = nullptr;
    QVBoxLayout *m_box = nullptr;
    std::unique_ptr<ReportPrompt> m_dialogs;
    ReportPrompt *m_prompt = nullptr;
};

} // namespace reports
