#pragma once

#include "reports/PageSettings.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace reports {

// "页面设置": the PageInfo and ReportFormat sections of the configuration file. Made anew
// each time it opens; OK writes every key, cancel writes nothing.
class TFrmPageSet : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmPageSet(QString iniPath, QWidget *parent = nullptr);
    ~TFrmPageSet() override;

    // What the controls hold now, as OK writes it.
    PageSetupValues values() const;

    // Asks for a font starting from `initial`; nothing when the user cancels. The system
    // font dialog unless replaced.
    std::function<std::optional<QFont>(const QFont &initial)> chooseFont;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createPageTab();
    QWidget *createGeneralTab();
    QGroupBox *createOrientationGroup();
    QGroupBox *createMarginGroup();
    QGroupBox *createLineGroup();
    QGroupBox *createTableGroup();
    QLineEdit *createNumberEdit(const char *name);
    void orderTabs();
    void showValues(const PageSetupValues &values);
    void BtnOKClick();
    void changeFont(QLineEdit *fontEdit, QLineEdit *sizeEdit);

    QString m_iniPath;
    QTabWidget *m_tabs = nullptr;
    QRadioButton *RadioBtnZX = nullptr;
    QRadioButton *RadioBtnHX = nullptr;
    QSpinBox *RzSpinUp = nullptr;
    QSpinBox *RzSpinDown = nullptr;
    QSpinBox *RzSpinLeft = nullptr;
    QSpinBox *RzSpinRight = nullptr;
    QSpinBox *RzSpinHeader = nullptr;
    QSpinBox *RzSpinFooter = nullptr;
    QCheckBox *CheckBoxVA = nullptr;
    QCheckBox *CheckBoxHA = nullptr;
    QCheckBox *CheckBoxBorLine = nullptr;
    QCheckBox *CheckBoxExtendPrint = nullptr;
    QSpinBox *RzSpinLineTwips = nullptr;
    QLineEdit *TxtCaptionFont = nullptr;
    QLineEdit *TxtCaptionSize = nullptr;
    QPushButton *BtnChanel = nullptr;
    QLineEdit *TxtHeadFont = nullptr;
    QLineEdit *TxtHeadSize = nullptr;
    QPushButton *BtnChanel1 = nullptr;
    QLineEdit *TxtContentFont = nullptr;
    QLineEdit *TxtContentSize = nullptr;
    QPushButton *BtnChanel2 = nullptr;
    QLineEdit *TxtHeadRowHeight = nullptr;
    QLineEdit *TxtContentHeight = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
};

} // namespace reports
