#pragma once

#include <QPointer>
#include <QWidget>

class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace shell {

// The program's help: a table of contents beside the text. Not modal, one at a time.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // Shows the single help window, creating it on first use; later calls bring it back
    // to its normal size and to the front.
    static HelpWindow *showHelp(QWidget *parent = nullptr);
    static HelpWindow *instance(); // nullptr when not open

    QTextBrowser *browser() const { return m_browser; }
    QTreeWidget *contents() const { return m_contents; }

private:
    explicit HelpWindow(QWidget *parent = nullptr);
    void fillContents();
    void openItem(QTreeWidgetItem *item);

    QTreeWidget *m_contents = nullptr;
    QTextBrowser *m_browser = nullptr;
    static QPointer<HelpWindow> s_instance;
};

} // namespace shell
