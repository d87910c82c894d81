#pragma once

// "余料库": the offcuts in the yard, filtered by grade and diameter; offcuts put in by hand
// and taken out. Every change is one transaction of the yard; a fault is shown and the list
// read again.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace yard {

class TFrmYard : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmYard(QString path, QWidget *parent = nullptr);

    // Reads the yard again and shows the offcuts the filter lets through; false (and the
    // reason in the status line) when it cannot be read.
    bool reload();
    // Puts in, or takes out of the yard, the offcuts the controls below the list describe.
    bool addOffcuts();
    bool removeOffcuts();

private:
    void showFault(const QString &text);
    bool change(bool take);

    QString m_path;
    QComboBox *CbGradeFilter = nullptr;
    QComboBox *CbDiameterFilter = nullptr;
    QTableWidget *YardGrid = nullptr;
    QComboBox *CbGrade = nullptr;
    QDoubleSpinBox *SpDiameter = nullptr;
    QSpinBox *SpLength = nullptr;
    QSpinBox *SpCount = nullptr;
    QPushButton *BtnAdd = nullptr;
    QPushButton *BtnRemove = nullptr;
    QLabel *LbStatus = nullptr;
};

} // namespace yard
