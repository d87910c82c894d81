#pragma once

#include "settings/AppOptions.h"
#include "settings/OptionsForm.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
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
    QWidget *createSaveGroup(QWidget *parent);
    QWidget *createSheetGroup(QWidget *parent);
    QWidget *createPrintGroup(QWidget *parent);
    void showForm(const OptionsForm &form);
    void BtnOKClick();
    void BtnFontClick();

    AppOptions &m_options;
    QTabWidget *m_tabs = nullptr;
    QCheckBox *m_autoSave = nullptr;
    QLineEdit *m_interval = nullptr;
    QCheckBox *m_askBeforeSave = nullptr;
    QSpinBox *m_rowHeight = nullptr;
    QLineEdit *m_fontName = nullptr;
    QLineEdit *m_fontSize = nullptr;
    QPushButton *BtnFont = nullptr;
    QCheckBox *m_showSymbolBar = nullptr;
    QCheckBox *m_recalc = nullptr;
    QCheckBox *m_printReplace = nullptr;
    QComboBox *m_formulaSet = nullptr;
    QLineEdit *m_corpName = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *Btncancel = nullptr;
};

} // namespace settings
