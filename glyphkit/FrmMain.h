#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace glyphkit {

struct InstallPaths;
struct InstallResult;

// The installer's only window: a picture, the outcome and a button that ends the program.
class TFrmMain : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmMain(QWidget *parent = nullptr);

    // Installs the font files before the window shows, then tells the outcome: a message box
    // for a failure, the label in every case.
    void FormCreate();
    void FormCreate(const InstallPaths &paths);
    void showOutcome(const InstallResult &result);

private slots:
    void BtnOKClick();

private:
    QLabel *Image1;
    QLabel *LblMemo;
    QPushButton *BtnOK;
};

} // namespace glyphkit
