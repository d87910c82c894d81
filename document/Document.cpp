#include "document/Document.h"

#include <QFileInfo>

using namespace barlist;
using namespace grid;

namespace document {

Document::Document()
{
    QObject::connect(&m_sheet, &GridClass::cellValueChanged,
        [this](int column, int row) { m_calc.routeCellChange(column, row); });
}

int Document::nextUntitledNumber()
{
    static int counter = 0;
    return ++counter;
}

void Document::setupNew(const SheetSettings &settings, const QStringList &layout)
{
    m_caption = QStringLiteral("未命名文件%1").arg(nextUntitledNumber());
    numberFormat = QString::fromUtf16(NewDocumentNumberFormat);
    setupNewSheet(m_sheet, settings, layout);
    parameters = splitParameters(QString::fromUtf16(NewDocumentParameters));
    modified = false;
    m_readFailed = false;
}

ReadResult Document::open(const QString &path)
{
    m_caption = path;
    parameters.clear();
    const ReadResult result = readDocumentFile(path, m_sheet, parameters);
    numberFormat = parameterItem(parameters, ParamNumberFormat);
    m_readFailed = result.status == ReadStatus::Failed;
    modified = false;
    return result;
}

bool Document::saveAs(const QString &path, QString *error)
{
    if (!writeDocumentFile(path, m_sheet, parameters, error))
        return false;
    m_caption = path;
    m_readFailed = false;
    modified = false;
    return true;
}

bool Document::hasFile() const
{
    return !m_readFailed && QFileInfo(m_caption).isFile();
}

} // namespace document
