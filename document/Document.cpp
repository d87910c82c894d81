#include "document/Document.h"

#include <QFileInfo>
#include <QUndoStack>

using namespace barlist;
using namespace grid;

namespace document {

Document::Document()
{
    // Any cell the user changes is a change of the document, not only a new length: a
    // member name typed and then closed without a question would be lost.
    connect(&m_sheet, &GridClass::cellValueChanged, this, [this](int column, int row) {
        m_calc.routeCellChange(column, row);
        markEdited();
    });
    m_calc.setChangeHandler([this] { markEdited(); });
    connect(m_sheet.undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (!clean)
            markEdited();
        else if (!m_changedOutsideHistory)
            changeModified(false);
    });
}

void Document::setModified(bool modified)
{
    if (modified) {
        m_changedOutsideHistory = true;
    } else {
        m_changedOutsideHistory = false;
        m_sheet.undoStack()->setClean();
    }
    changeModified(modified);
}

void Document::markEdited()
{
    changeModified(true);
}

void Document::changeModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

int Document::nextUntitledNumber()
{
    static int counter = 0;
    return ++counter;
}

void Document::setupNew(const SheetSettings &settings, const QStringList &layout)
{
    m_caption = QStringLiteral("未命名文件%1").arg(nextUntitledNumber());
    parameters = barlist::DocumentParameters::forNewDocument();
    setupNewSheet(m_sheet, settings, layout);
    m_readFailed = false;
    setModified(false);
}

ReadResult Document::open(const QString &path)
{
    m_caption = path;
    parameters = barlist::DocumentParameters::fromItems({});
    const ReadResult result = readDocumentFile(path, m_sheet, parameters);
    m_readFailed = result.status == ReadStatus::Failed;
    setModified(false);
    return result;
}

bool Document::saveAs(const QString &path, QString *error)
{
    if (!writeDocumentFile(path, m_sheet, parameters, error))
        return false;
    m_caption = path;
    m_readFailed = false;
    setModified(false);
    return true;
}

bool Document::hasFile() const
{
    return !m_readFailed && QFileInfo(m_caption).isFile();
}

} // namespace document
