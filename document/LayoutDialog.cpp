#include "LayoutDialog.h"

#include "document/GridClass.h"
#include "document/GridView.h"

namespace document {

TFrmLayout::TFrmLayout(QStringList &layoutList, const GridClass *activeSheet, QWidget *parent)
    : QDialog(parent)
    , m_layoutList(layoutList)
    , m_activeSheet(activeSheet)
{
    setWindowTitle(QStringLiteral("列布局"));
}

TFrmLayout::~TFrmLayout() = default;

QStringList TFrmLayout::typedLayout() const
{
    return {};
}

} // namespace document
