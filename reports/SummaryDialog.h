#pragma once

// "钢筋汇总": the weights of a list totalled by diameter, grade or member, shown as a small
// table that can be previewed, printed, saved as a workbook and put into the sheet.

#include "grid/GridClass.h"
#include "reports/ReportLayout.h"
#include "reports/ReportWindow.h"
#include "reports/Summary.h"

class QRadioButton;

namespace barlist {
class ProgressSink;
} // namespace barlist
namespace document {
class Document;
}

namespace reports {

class TFrmTotal : public ReportWindow
{
    Q_OBJECT

public:
    TFrmTotal(document::Document &document, barlist::ProgressSink &progress, const IconSource &icon,
        QWidget *parent = nullptr);
    ~TFrmTotal() override;

    SummaryKind kind() const { return m_kind; }
    void setKind(SummaryKind kind); // and builds that summary
    const grid::GridClass &table() const { return SumGrid; }
    ReportLayout &layout() { return m_layout; }

    void preview();
    void print();
    void exportWorkbook();
    void insertIntoSheet();

private:
    void rebuild();

    document::Document &m_document;
    barlist::ProgressSink &m_progress;
    SummaryKind m_kind = SummaryKind::Diameter;
    Summary m_summary;
    grid::GridClass SumGrid;
    ReportLayout m_layout;
    QRadioButton *RoBtnDia = nullptr;
    QRadioButton *RoBtnDist = nullptr;
    QRadioButton *RoBtnGj = nullptr;
};

} // namespace reports
