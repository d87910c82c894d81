#include "Systemset.h"

namespace settings {

TFrmsysset::TFrmsysset(AppOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_options(options)
{
    setWindowTitle(QStringLiteral("选项"));
}

TFrmsysset::~TFrmsysset() = default;

OptionsForm TFrmsysset::form() const
{
    return {};
}

} // namespace settings
