// 导入: a list from a spreadsheet file into a new document.
#include "MainWindow.h"

#include "document/Document.h"
#include "importing/ImportDialog.h"
#include "importing/ListImport.h"
#include "importing/MappingMemory.h"
#include "library/SpecTable.h"
#include "settings/AppOptions.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMdiSubWindow>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

// Busy cursor while a large file is read or converted.
class WaitCursor
{
public:
    // Restoring in the destructor ends the override cursor however the scope is left; copying is
    // deleted so that each instance makes exactly one set and restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The report in a box; a long list of unread cells goes into the box's details.
void showImportReport(QWidget *parent, const QString &text)
{
    constexpr int kShownLines = 12;
    const QStringList lines = text.split(u'\n');
    QMessageBox box(QMessageBox::Information, u"导入"_s, text, QMessageBox::Ok, parent);
    // Only a report of more than twelve lines is cut: a report of 30 lines shows its first 12 plus
    // a pointer to the details, which hold all 30.
    if (lines.size() > kShownLines) {
        box.setText(lines.mid(0, kShownLines).join(u'\n') + u"\n……（全文见“显示详细信息”）"_s);
        box.setDetailedText(text);
    }
    box.exec();
}

} // namespace

void TFrmMain::MenImportClick()
{
    const QString path = ui::askOpenPath(this, u"导入"_s, importing::importFileFilter());
    if (!path.isEmpty())
        importList(path);
}

document::TFrmChild *TFrmMain::importList(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    QString error;
    std::optional<importing::SourceBook> book;
    {
        // The inner scope ends the busy cursor before any message or dialog appears.
        const WaitCursor busy;
        book = importing::readSourceFile(path, &error);
    }
    // A failed read is reported with the text that readSourceFile left in error.
    if (!book) {
        ui::showMessage(this, error);
        return nullptr;
    }
    if (book->sheets.empty()) {
        ui::showMessage(this, u"文件 %1 中没有工作表，没有可导入的内容。"_s.arg(fileName));
        return nullptr;
    }

    const QString iniPath = settings::configPath();
    importing::ImportDialog dialog(*book, fileName, iniPath, this);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    const importing::Mapping mapping = dialog.mapping();
    const importing::SourceSheet &sheet = dialog.sheet();

    document::TFrmChild *child = nullptr;
    // The report is copied out of the result so that notes can be added to it before fillDocument
    // receives it.
    importing::ImportReport report;
    {
        const WaitCursor busy;
        importing::ImportResult result = importing::convertRows(sheet, mapping);
        report = result.report;
        grid::GridClass specTable;
        QString specError;
        // A spec table that fails to load without an error text adds no note; the rows are filled
        // into the document either way.
        if (!library::loadSpecTable(specTable, &specError) && !specError.isEmpty())
            report.notes << specError + u"，导入的行没有重量。"_s;
        child = newDocument();
        importing::fillDocument(child->document(), result, specTable, report);
    }
    // The mapping is remembered together with the caption text of the chosen header row, only
    // after the document is filled; failing to store it only adds a note to the report.
    QString memoryError;
    if (!importing::rememberMapping(iniPath, importing::captionsText(sheet, mapping.headerRow),
            mapping, &memoryError))
        report.notes << u"未能记下这次各列的设定：%1"_s.arg(memoryError);
    showImportReport(this, report.text());
    return child;
}

} // namespace shell
