#include "About.h"

namespace shell {

TFrmAbout::TFrmAbout(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
}

} // namespace shell
