#pragma once

// "断料优化": how to cut a list's bars out of stock bars with the least waste. The settings
// at the top, the plan as a table with a drawing of every pattern; computing the plan and
// filling its table run off the GUI thread with their progress shown, and computing can be
// cancelled. Preview, print, PDF, workbook.

#include "grid/GridClass.h"
#include "reports/CutPlan.h"
#include "reports/ReportLayout.h"
#include "reports/ReportWindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace document {
class Document;
}
namespace reports {

class TFrmPlan : public ReportWindow
{
    Q_OBJECT

public:
    TFrmPlan(document::Document &document, const QString &iniPath, const IconSource &icon,
        QWidget *parent = nullptr);
    ~TFrmPlan() override;

    // Reads the settings from the controls (a fault is shown and nothing starts), keeps
    // them in the settings file and plans the document's pieces off the GUI thread.
    bool start();

    const CutPlanResult &result() const { return m_result; }
    const grid::GridClass &table() const { return PlanGrid; }
    ReportLayout &layout() { return m_layout; }

    void preview();
    void print();
    void exportPdf();
    void exportWorkbook();
    // "确认下料": after a confirmation, takes the offcuts the plan cuts out of the yard and
    // puts the ones it keeps in, in one transaction. When the yard no longer holds what the
    // plan cuts, nothing changes and the list is planned again with what it holds.
    bool commitPlan();

signals:
    void planned(); // a plan (possibly cancelled) is in the table

protected:
    void setRunning(bool running) override;
    void workProgress() override;
    void workDone() override;

private:
    // What the worker hands back: the plan, and its table made on the worker's thread and
    // moved to this one.
    struct Outcome
    {
        CutPlanResult result;
        std::unique_ptr<grid::GridClass> table;
    };

    void showError(const QString &title, const QString &text);
    void updateCommit();

    document::Document &m_document;
    QString m_iniPath;
    grid::GridClass PlanGrid;
    ReportLayout m_layout;
    CutPlanResult m_result;
    // Shared with the worker, which may outlive the window by a moment.
    std::shared_ptr<PlanProgress> m_progress;
    std::shared_ptr<Outcome> m_pending;

    QLineEdit *EdStock = nullptr;
    QSpinBox *SpKerf = nullptr;
    QSpinBox *SpKeep = nullptr;
    QCheckBox *CbUseYard = nullptr;
    QComboBox *CbJoints = nullptr;
    QSpinBox *SpLap = nullptr;
    QPushButton *BtnCommit = nullptr;
    QPushButton *BtnPlan = nullptr;
    QPushButton *BtnCancel = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
    QStringList m_settingsProblems; // of the settings file, shown with the first plan
    bool m_committed = false; // the plan shown went into the yard
};

} // namespace reports
