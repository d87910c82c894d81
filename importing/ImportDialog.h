#pragma once

#include "importing/TableImport.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace importing {

// Which sheet of a workbook, which row holds the captions, what each column is and the
// unit of the lengths: chosen over a preview of the first rows, with the number of bars
// that will come in. The guess comes from findHeader(); a mapping remembered for the same
// captions (see MappingMemory.h) overrides it.
class ImportDialog : public QDialog
{
    Q_OBJECT

public:
    // The book must outlive the dialog. `iniPath` holds the remembered mappings.
    ImportDialog(const SourceBook &book, const QString &fileName, const QString &iniPath,
        QWidget *parent = nullptr);

    static constexpr int PreviewRows = 20;
    // Above this many rows, the rows are counted on OK only.
    static constexpr int LiveCountRows = 20000;
    // Columns offered for mapping; wider tables keep the rest out.
    static constexpr int MaxShownColumns = 200;

    int sheetIndex() const;
    const SourceSheet &sheet() const;
    Mapping mapping() const;
    // True when the columns were set from a remembered mapping.
    bool usedRememberedMapping() const { return m_remembered; }

private:
    void createControls(const QString &fileName);
    void showSheet(int index);
    void setHeaderRow(int headerRow);
    void fillPreview();
    void setFields(const Mapping &mapping);
    void updateCount();

    const SourceBook &m_book;
    QString m_iniPath;
    bool m_remembered = false;
    bool m_noHeaderFound = false;
    QComboBox *m_sheetBox = nullptr;
    QSpinBox *m_headerSpin = nullptr;
    QComboBox *m_unitBox = nullptr;
    QTableWidget *m_preview = nullptr;
    QList<QComboBox *> m_fieldBoxes;
    QLabel *m_noteLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace importing
