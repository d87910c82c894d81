#pragma once

// "钢筋加工料牌": one processing tag per bar entry, four across, for the bending shop. The
// tags are built off the GUI thread with their progress shown, and can be cancelled.

#include "grid/GridClass.h"
#include "reports/ReportWindow.h"
#include "reports/TagSheet.h"

#include <memory>
#include <utility>

class QAction;
class QLabel;
class QProgressBar;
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
    // Built, failed with buildError(), cancelled (wasCancelled(), no tags), or there was
    // no row to make a tag of (isEmpty(), told to the user).
    bool isBuilt() const { return m_built; }
    bool wasCancelled() const { return m_cancelled; }
    bool isEmpty() const { return m_empty; }
    QString buildError() const { return m_error; }

    // What each tag's QR code holds, asked for every row as the build starts; without it
    // the tags have no code.
    void setTagCodes(TagCodeSource codes) { m_codes = std::move(codes); }
    // Reads the sheet and starts the build off the GUI thread; once per window.
    void buildTags();
    void preview();
    void print();
    // The width that shows the four tags across, with the table's frame and scroll bar.
    int widthForTags() const;

signals:
    void built(); // the tags are in the sheet, or the build failed or was cancelled

protected:
    void setRunning(bool running) override;
    void workProgress() override;
    void workDone() override;

private:
    // What the worker hands back: a tag sheet made on its thread and moved to this one.
    struct Outcome
    {
        std::unique_ptr<grid::GridClass> tags;
        int tagRows = 0;
        bool ok = false;
        QString error;
    };

    void showStatus(const QString &text);

    const document::Document &m_document;
    QString m_templatePath;
    QString m_corpName;
    QString m_client;
    TagCodeSource m_codes;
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
    // Shared with the worker, which may outlive the window by a moment.
    std::shared_ptr<TagProgress> m_progress;
    std::shared_ptr<Outcome> m_pending;
    int m_tagRows = 0; // of the template: a tag never splits across pages
    bool m_started = false;
    bool m_built = false;
    bool m_cancelled = false;
    bool m_empty = false;
    QString m_error;
};

} // namespace reports
