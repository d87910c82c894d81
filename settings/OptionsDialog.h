#pragma once

#include "settings/AppOptions.h"
#include "settings/OptionsForm.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace settings {

// "选项": the System section of the configuration file.
class TFrmsysset : public QDialog
{
    Q_OBJECT

public:
    TFrmsysset(AppOptions &options, QWidget *parent = nullptr); // reads/writes configPath()
    ~TFrmsysset() override;

    // What the controls hold now.
    OptionsForm form() const;

private:
    QWidget *createSystemPage();
    QGroupBox *createSaveGroup();
    QGroupBox *createSheetGroup();
    QGroupBox *createPrintGroup();
    QGroupBox *createFormulaGroup();
    QGroupBox *createCardGroup();
    void showForm(const OptionsForm &form);
    void BtnOKClick();
    void BtnFontClick();

    AppOptions &m_options;
    QTabWidget *m_tabs = nullptr;
    QCheckBox *ChkBoxAutoSave = nullptr;
    QLineEdit *txttime = nullptr;
    QCheckBox *ChkBoxHint = nullptr;
    QSpinBox *SpEdit = nullptr;
    QLineEdit *TxtFont = nullptr;
    QLineEdit *TxtSize = nullptr;
    QPushButton *BtnFont = nullptr;
    QCheckBox *ChBotlb = nullptr;
    QCheckBox *CbxRecalc = nullptr;
    QCheckBox *ChBPrintMul = nullptr;
    QButtonGroup *RadioGroupGS = nullptr;
    QLineEdit *TxtCorpName = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *Btncancel = nullptr;
};

} // namespace settings
