#pragma once

// "钢筋加工料牌": one processing tag per bar entry, four across, for the bending shop. The
// tags are built off the GUI thread with their progress shown, and can be cancelled.

#include "grid/GridClass.h"
#include "reports/ReportWindow.h"
#include "reports/TagSheet.h"

#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QThread;
class QTimer;
class QToolButton;

namespace document {
class Document;
}
namespace grid {
class GridView;
}

namespace reports {

class TFrmGjCard : public ReportWindow
{
    Q_OBJECT

public:
    // The tags are built from `templatePath` once the window shows; the company name comes
    // from the settings file at `iniPath`.
    TFrmGjCard(const document::Document &document, const QString &iniPath,
        const QString &templatePath, const IconSource &icon, QWidget *parent = nullptr);
    ~TFrmGjCard() override;

    const grid::GridClass &tagSheet() const { return EGridCard; }
    // Built, failed with buildError(), or cancelled (wasCancelled(), no tags).
    bool isBuilt() const { return m_built; }
    bool isRunning() const { return m_worker != nullptr; }
    bool wasCancelled() const { return m_cancelled; }
    QString buildError() const { return m_error; }

    // Reads the sheet and starts the build off the GUI thread; once per window.
    void buildTags();
    void cancel();
    // Waits for a running build to end (tests and closing).
    void waitForResult();
    void preview();
    void print();
    // Esc: cancels a running build, closes the window otherwise.
    void reject() override;

signals:
    void built(); // the tags are in the sheet, or the build failed or was cancelled

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // What the worker hands back: a tag sheet made on its thread and moved to this one.
    struct Outcome
    {
        std::unique_ptr<grid::GridClass> tags;
        int tagRows = 0;
        bool ok = false;
        QString error;
    };

    void finish();
    void setRunning(bool running);

    const document::Document &m_document;
    QString m_templatePath;
    QString m_corpName;
    QString m_client;
    grid::GridClass EGridCard;
    grid::GridView *m_view = nullptr;
    QToolButton *m_previewButton = nullptr;
    QToolButton *m_printButton = nullptr;
    QProgressBar *ProgressBars = nullptr;
    QAction *m_progressShown = nullptr;
    QToolButton *BtnCancel = nullptr;
    QAction *m_cancelShown = nullptr;
    QLabel *m_status = nullptr;
    QAction *m_statusShown = nullptr;
    TagProgress m_progress;
    std::unique_ptr<Outcome> m_pending; // written by the worker
    QThread *m_worker = nullptr;
    QTimer *m_poll = nullptr;
    int m_tagRows = 0; // of the template: a tag never splits across pages
    bool m_started = false;
    bool m_built = false;
    bool m_cancelled = false;
    QString m_error;
};

} // namespace reports
