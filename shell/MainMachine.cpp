// 导出 › 钢筋加工数据(BVBS): the list's bars as records for the bending machines.
#include "MainWindow.h"

#include "document/Document.h"
#include "document/DocumentWindow.h"
#include "fileio/SafeFile.h"
#include "grid/GridView.h"
#include "library/ShapeLibrary.h"
#include "machine/BvbsExportDialog.h"
#include "machine/RowRecords.h"
#include "settings/AppOptions.h"
#include "settings/ProgramFolder.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace shell {

void TFrmMain::MenBvbsOutClick()
{
    document::TFrmChild *child = activeChild();
    if (!child)
        return;
    // Commits any cell still being edited, so the export reads its value.
    child->view()->finishEditing();
    const QString iniPath = settings::configPath();
    QList<settings::SettingProblem> problems;
    const machine::BvbsSettings stored = machine::readBvbsSettings(iniPath, &problems);
    // Problems with the stored values only go to the status panel; the dialog still opens with
    // what readBvbsSettings returned.
    for (const settings::SettingProblem &problem : problems)
        setStatusPanel(document::StatusMessage, problem.text);
    machine::BvbsExportDialog dialog(stored, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const machine::BvbsSettings chosen = dialog.settings();
    QString error;
    // The values are kept for the next export even when no file is written after all.
    if (!machine::writeBvbsSettings(iniPath, chosen, &error))
        setStatusPanel(document::StatusMessage, error);

    const QFileInfo info(child->caption());
    // An unsaved document has no folder of its own, so the proposed path falls back to the program
    // folder; the proposed name is the caption's base name with .abs.
    const QString folder
        = child->document().hasFile() ? info.absolutePath() : settings::programFolder();
    const QString path = ui::askSavePath(this, u"导出钢筋加工数据"_s,
        u"BVBS 加工数据(*.abs)"_s, u"abs"_s,
        QDir(folder).filePath(info.completeBaseName() + u".abs"_s));
    if (path.isEmpty())
        return;

    machine::BvbsExport result;
    {
        // The shape library made here lives only for this export and is destroyed when the scope
        // closes.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        library::TDataModuleFrm library;
        machine::RowRecords records(chosen, &library);
        result = machine::exportRecords(child->document().sheet(), records);
        QApplication::restoreOverrideCursor();
    }
    // With neither full nor header-only records, no file is written; the message carries the
    // report lines without the first one.
    if (result.full + result.headerOnly == 0) {
        ui::showMessage(this,
            u"没有写出任何记录：下料单中没有可以写出的钢筋行。\n"_s + machine::reportLines(result).mid(1).join(u'\n'));
        return;
    }
    // The file is written only once records exist, so an export with nothing to write leaves any
    // earlier file at that path untouched.
    if (!fileio::writeFile(path, result.bytes, &error)) {
        ui::showMessage(this, u"无法写入 %1：%2"_s.arg(QDir::toNativeSeparators(path), error));
        return;
    }
    const QStringList lines = machine::reportLines(result);
    const QString where = u"已导出到 %1"_s.arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    setStatusPanel(document::StatusMessage, where);
    // At most twelve report lines go into the box text; a longer report adds a pointer and puts
    // every line into the details.
    constexpr int kShownLines = 12;
    QMessageBox box(QMessageBox::Information, u"导出钢筋加工数据"_s,
        where + u"\n"_s + lines.mid(0, kShownLines).join(u'\n')
            + (lines.size() > kShownLines ? u"\n……（全文见“显示详细信息”）"_s : QString()),
        QMessageBox::Ok, this);
    if (lines.size() > kShownLines)
        box.setDetailedText(lines.join(u'\n'));
    box.exec();
}

} // namespace shell
