#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace barlist {
class ProgressSink;
} // namespace barlist

namespace document {

class Document;

// "工程属性": the document's parameter list, its number format for lengths and which sheet
// columns are shown (and printed). Made anew each time it opens; OK writes what the user
// changed and marks the document modified, and a new number format recalculates the sheet
// through `progress`. OK without a change leaves the document exactly as it was.
class TFrmPro : public QDialog
{
    Q_OBJECT

public:
    TFrmPro(Document &document, barlist::ProgressSink &progress, QWidget *parent = nullptr);
    ~TFrmPro() override;

    // The check list keeps each item's sheet column as its data.
    static constexpr int ColumnRole = Qt::UserRole;

private:
    // What the controls mean, compared with what they meant on opening.
    struct Fields
    {
        QString name, contractor, client, preparer, title;
        bool printContractor = false, printPreparer = false, printDate = false;
        int format = 0;
        bool operator==(const Fields &) const = default;
    };

    QGroupBox *createProjectGroup();
    QGroupBox *createColumnGroup();
    QGroupBox *createReportGroup();
    void orderTabs();
    void FormCreate();
    Fields fields() const;
    void showFields(const Fields &fields);
    bool applyColumns();
    bool applyFormat();
    void BtnokClick();

    Document &m_document;
    barlist::ProgressSink &m_progress;
    Fields m_opened;
    QLineEdit *txtname = nullptr;
    QLineEdit *txtjsdw = nullptr;
    QLineEdit *TxtJS = nullptr;
    QLineEdit *txtbzr = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *txtcaption = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QPushButton *Btnok = nullptr;
    QPushButton *Btncancel = nullptr;
};

} // namespace document
