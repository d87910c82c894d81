// Preview and printing of a document window's list.
#include "MainWindow.h"

#include "document/DocumentWindow.h"
#include "grid/GridView.h"
#include "reports/BarListReport.h"
#include "reports/PageSetDialog.h"
#include "reports/PreviewWindow.h"
#include "settings/AppOptions.h"
#include "ui/MessageBoxes.h"

#include <QScopeGuard>

namespace shell {

void TFrmMain::showReport(document::TFrmChild *child, bool preview)
{
    grid::GridClass &copy = child->workGrid();
    reports::ReportLayout layout;
    reports::setUpBarListLayout(layout);
    // The print copy holds data only while the report is shown or printed, however that
    // ends.
    const auto clearCopy = qScopeGuard([&copy] { copy.clear(); });
    QStringList problems;
    if (!reports::prepareBarListReport(child->document(), copy, layout, appOptions(),
            settings::configPath(), progressSink(), &problems)) {
        ui::showMessage(child, QString::fromUtf16(reports::NothingToPrintMessage));
        return;
    }
    if (!problems.isEmpty())
        ui::showMessage(child, problems.join(u'\n'));
    if (!preview) {
        reports::printWithDialog(layout, child);
        return;
    }
    reports::TPreviewWindow window(layout, child);
    window.pageSetup = [&window] {
        reports::TFrmPageSet dialog(settings::configPath(), &window);
        dialog.exec();
    };
    window.exec();
}

} // namespace shell
