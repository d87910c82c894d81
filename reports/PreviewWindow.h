#pragma once

// The preview of a printed report, and printing through the system's print dialog.

#include <QDialog>
#include <QImage>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace reports {

class ReportLayout;

// Shows the system print dialog (printer, copies, collation, all pages or a range of
// them, printing to a PDF file) and prints. A PDF file is written as every file of the
// program is: a failure leaves an existing file as it was. False when cancelled or failed;
// a failure has been reported to the user.
bool printWithDialog(ReportLayout &layout, QWidget *parent);

// Prints onto a printer set up by the dialog; for a PDF file the same through a safe save.
bool printOn(ReportLayout &layout, QPrinter &printer, QString *error);

class PageView;

// "打印预览": the pages of a report laid out, page by page, at a zoom.
class TPreviewWindow : public QDialog
{
    Q_OBJECT

public:
    explicit TPreviewWindow(ReportLayout &layout, QWidget *parent = nullptr);
    ~TPreviewWindow() override;

    // The page setup button; the preview itself is not laid out again.
    std::function<void()> pageSetup;
    // The print button; the system print dialog unless replaced.
    std::function<void()> print;

    int pageCount() const;
    int currentPage() const { return m_page; } // from 0
    void showPage(int page);
    // Zoom in percent; 0 fits the whole page, -1 the page's width.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    void setMarginsShown(bool shown);
    // The page as shown, for tests.
    QImage pageImage() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool pageKey(QKeyEvent *event, bool inPageBox);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateView();
    qreal zoomFactor() const;

    ReportLayout &m_layout;
    int m_pages = 1;
    int m_page = 0;
    int m_zoom = 0;
    bool m_margins = false;
    QSize m_fittedTo;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace reports
