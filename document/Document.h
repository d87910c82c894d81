#pragma once

#include "barlist/Parameters.h"
#include "barlist/RowCalc.h"
#include "document/DocumentFile.h"
#include "document/Layout.h"
#include "document/SheetEdits.h"
#include "grid/GridClass.h"

#include <QObject>

namespace document {

// One bar-list document without its window: the sheet, the parameters (titles, print
// switches, the number format for lengths), the modified state, the row calculation, which every change of a
// cell value reaches through the sheet's notification, and the edits (edits()), the one
// way rows are changed. The caption is the file's full path once the document has one,
// "未命名文件" and a number before.
class Document : public QObject
{
    Q_OBJECT

public:
    Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    grid::GridClass &sheet() { return m_sheet; }
    const grid::GridClass &sheet() const { return m_sheet; }
    barlist::DocumentParameters parameters;

    // Changed since it was read, made or saved. Every edit, typing and calculation sets it;
    // reading, making and saving clear it, and so does undoing back to the saved state,
    // unless something no undo step records changed meanwhile.
    bool isModified() const { return m_modified; }
    // True: a change no undo step records (a dragged column width, the properties), which
    // undoing cannot take back. False: the document is as saved from here on.
    void setModified(bool modified);
    // A change recorded by an undo step: undoing back to the saved state takes it back.
    void markEdited();

    barlist::RowCalculator &calculator() { return m_calc; }
    SheetEdits &edits() { return m_edits; }

    QString caption() const { return m_caption; }
    // A new, empty document with the next untitled number.
    void setupNew(const SheetSettings &settings, const QStringList &layout);
    // Reads a file. After a read fault the document keeps what was read, but it no longer
    // counts as having a file: saving asks for a name instead of writing over the file.
    ReadResult open(const QString &path);
    // Writes the file; on success the document takes the path and is no longer modified.
    bool saveAs(const QString &path, QString *error = nullptr);
    // True when the caption names an existing file that was read without a fault.
    bool hasFile() const;
    bool readFailed() const { return m_readFailed; }

    // Untitled documents are numbered from 1 for the whole run of the program.
    static int nextUntitledNumber();

signals:
    void modifiedChanged(bool modified);

private:
    void changeModified(bool modified);
    grid::GridClass m_sheet;
    barlist::RowCalculator m_calc {m_sheet, parameters.numberFormat};
    SheetEdits m_edits {*this};
    QString m_caption;
    bool m_modified = false;
    bool m_changedOutsideHistory = false;
    bool m_readFailed = false;
};

} // namespace document
