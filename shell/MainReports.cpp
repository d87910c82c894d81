// Preview and printing of a document window's list.
#include "MainWindow.h"

#include "document/DocumentWindow.h"
#include "grid/GridView.h"
#include "reports/BarListReport.h"
#include "reports/PageSetDialog.h"
#include "reports/PreviewWindow.h"
#include "settings/AppOptions.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDialog.h"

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
    // A long list takes a while before its first page: past half a second that shows.
    ui::ProgressDialogSink progress(
        child, progressSink(), preview ? QStringLiteral("打印预览") : QStringLiteral("打印"));
    QStringList problems;
    const bool printable = reports::prepareBarListReport(
        child->document(), copy, layout, appOptions(), settings::configPath(), progress, &problems);
    if (!printable || !problems.isEmpty())
        progress.close();
    if (!printable) {
        ui::showMessage(child, QString::fromUtf16(reports::NothingToPrintMessage));
        return;
    }
    if (!problems.isEmpty())
        ui::showMessage(child, problems.join(u'\n'));
    if (!preview) {
        progress.close();
        reports::printWithDialog(layout, child);
        return;
    }
    progress.busy(QStringLiteral("正在排版"));
    reports::TPreviewWindow window(layout, child);
    progress.close();
    progress.setStatusText(QString());
    window.pageSetup = [&window] {
        reports::TFrmPageSet dialog(settings::configPath(), &window);
        dialog.exec();
    };
    window.exec();
}

} // namespace shell
