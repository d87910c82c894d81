#pragma once

#include <QDialog>

namespace shell {

// The program's name, version and purpose.
class TFrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget *parent = nullptr);
};

} // namespace shell
