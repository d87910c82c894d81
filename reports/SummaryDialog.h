#pragma once

// "钢筋汇总": the weights of a list totalled by diameter, grade or member, shown as a small
// table that can be previewed, printed, saved as a workbook and put into the sheet.

#include "grid/GridClass.h"
#include "reports/ReportLayout.h"
#include "reports/Summary.h"

#include <QDialog>
#include <QIcon>

#include <functional>

class QRadioButton;

namespace barlist {
class ProgressSink;
} // namespace barlist
namespace document {
class Document;
}
namespace grid {
class GridView;
}

namespace reports {

class TFrmTotal : public QDialog
{
    Q_OBJECT

public:
    TFrmTotal(document::Document &document, barlist::ProgressSink &progress,
        const std::function<QIcon(const QString &)> &icon, QWidget *parent = nullptr);
    ~TFrmTotal() override;

    SummaryKind kind() const { return m_kind; }
    void setKind(SummaryKind kind); // and builds that summary
    const grid::GridClass &table() const { return SumGrid; }
    ReportLayout &layout() { return m_layout; }

    void preview();
    void print();
    void exportWorkbook();
    void insertIntoSheet();

    // Where the workbook goes; empty: cancelled. The save dialog unless replaced.
    std::function<QString()> askWorkbookPath;
    // Opens the preview window; replaced by tests.
    std::function<void(ReportLayout &)> showPreview;

private:
    void rebuild();

    document::Document &m_document;
    barlist::ProgressSink &m_progress;
    SummaryKind m_kind = SummaryKind::Diameter;
    Summary m_summary;
    grid::GridClass SumGrid;
    grid::GridView *m_view = nullptr;
    ReportLayout m_layout;
    QRadioButton *RoBtnDia = nullptr;
    QRadioButton *RoBtnDist = nullptr;
    QRadioButton *RoBtnGj = nullptr;
};

} // namespace reports
