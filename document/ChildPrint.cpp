// Preview and printing of a document window's list.
#include "document/Child.h"

#include "reports/BarListReport.h"
#include "reports/PageSetDialog.h"
#include "reports/PreviewWindow.h"
#include "settings/AppOptions.h"

#include <QScopeGuard>

namespace document {

void TFrmChild::previewReport()
{
    runReport(true);
}

void TFrmChild::printReport()
{
    runReport(false);
}

void TFrmChild::runReport(bool preview)
{
    commitEditor();
    reports::ReportLayout layout;
    reports::setUpBarListLayout(layout);
    // The print copy holds data only while the report is shown or printed, however that
    // ends.
    const auto clearCopy = qScopeGuard([this] { PGrid.clear(); });
    if (!reports::prepareBarListReport(m_document, PGrid, layout, m_host.appOptions(),
            settings::configPath(), m_host.progressSink())) {
        showMessage(this, QString::fromUtf16(reports::NothingToPrintMessage));
        return;
    }
    if (!preview) {
        reports::printWithDialog(layout, this);
        return;
    }
    reports::TPreviewWindow window(layout, this);
    window.pageSetup = [&window] {
        reports::TFrmPageSet dialog(settings::configPath(), &window);
        dialog.exec();
    };
    window.exec();
}

} // namespace document
