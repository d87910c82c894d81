#pragma once

// "钢筋加工料牌": one processing tag per bar entry, four across, for the bending shop.

#include "grid/GridClass.h"
#include "reports/ReportWindow.h"

class QAction;
class QProgressBar;
class QTimer;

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
    bool isBuilt() const { return m_built; } // built, or failed with buildError()
    QString buildError() const { return m_error; }

    void buildTags();
    void preview();
    void print();

private:
    const document::Document &m_document;
    QString m_templatePath;
    QString m_corpName;
    QString m_client;
    grid::GridClass EGridCard;
    grid::GridView *m_view = nullptr;
    QProgressBar *ProgressBars = nullptr;
    QAction *m_progressShown = nullptr;
    QTimer *m_timer = nullptr;
    int m_tagRows = 0; // of the template: a tag never splits across pages
    bool m_building = false;
    bool m_built = false;
    QString m_error;
};

} // namespace reports
