#pragma once

#include "grid/CellFormat.h"

#include <QDialog>
#include <QFont>
#include <QRect>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace grid {
class GridClass;
} // namespace grid

namespace settings {
class ColorPicker;
} // namespace settings

namespace document {

// "单元格格式": font, alignments, background, wrapping and locking for the selected cells
// of a sheet. It always starts from the same plain look ("宋体" 9 pt, black on white), not
// from the cells'; OK gives that look to every selected cell as one undoable step.
class TFrmFormat : public QDialog
{
    Q_OBJECT

public:
    TFrmFormat(grid::GridClass &sheet, const QRect &selection, QWidget *parent = nullptr);
    ~TFrmFormat() override;

    // What OK applies.
    grid::CellFormat format() const;
    // The font the preview shows, with its colour.
    QFont previewFont() const { return m_font; }
    QColor previewColor() const { return m_color; }

    static constexpr int MinFontSize = 1;
    static constexpr int MaxFontSize = 409;

private:
    QWidget *createFontPage();
    QWidget *createGeneralPage();
    void FormShow();
    void showStandardFamily();
    void RzFontComboBoxChange();
    void CBoxFormSelect();
    void CBoxSizeSelect();
    void CBoxSizeEdited(const QString &text);
    void CBoxLineSelect();
    void NxColorSelect();
    void CkBoxStdFontClick();
    void alignmentsChanged();
    void backgroundChanged();
    void showPreview();
    void BtnOkClick();

    grid::GridClass &m_sheet;
    QRect m_selection;
    QFont m_font; // the font tab's choices live here, as the preview shows them
    QColor m_color;
    int m_chosenSize = 9; // from the size list; a typed size counts while it is valid

    QFontComboBox *RzFontComboBox = nullptr;
    QComboBox *CBoxForm = nullptr;
    QComboBox *CBoxSize = nullptr;
    QComboBox *CBoxLine = nullptr;
    settings::ColorPicker *NxColor = nullptr;
    QCheckBox *CkBoxStdFont = nullptr;
    QLabel *LblFont = nullptr;
    QComboBox *CBoxLevel = nullptr;
    QComboBox *CBoxUpr = nullptr;
    settings::ColorPicker *NxBjColor = nullptr;
    QCheckBox *CkBoxWrap = nullptr;
    QCheckBox *CkBoxLock = nullptr;
    QFrame *SpColor = nullptr;
    QLabel *LblFontSet = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnClose = nullptr;
};

} // namespace document
