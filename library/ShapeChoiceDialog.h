#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QWheelEvent;

namespace settings {
struct AppOptions;
}

namespace library {

class ShapeView;
class TDataModuleFrm;
class TFrmSteelMap;

// "钢筋构件选择": the categories of the shape library and the shapes of the chosen one as
// thumbnails. Confirming a shape opens its parameters. Created once at start-up (which
// reads the category list) and reused: thumbnails, category and selection stay between
// uses.
class TFrmGjShow : public QDialog
{
    Q_OBJECT

public:
    TFrmGjShow(TDataModuleFrm &data, TFrmSteelMap &parameters, const settings::AppOptions &options,
        QWidget *parent = nullptr);

    // The selected shape's ID; 0 before the first click.
    int selectedId() const { return m_selectedId; }
    QComboBox *categories() const { return ComBoxIndex; }
    QScrollArea *scrollBox() const { return ScrollBoxGJ; }
    QList<ShapeView *> thumbnails() const { return m_thumbnails; }

    // Replaces the thumbnails by the shapes of the category shown in the list.
    void loadCategory();
    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void readCategories();
    void clearThumbnails();
    ShapeView *addThumbnail(
        int index, int id, const QString &nid, const QString &formula, const QByteArray &drawing);
    void thumbnailClicked(ShapeView *thumbnail);
    void markSelected();
    bool moveSelection(int key);
    void fitFormula();
    void scrollOneStep(int delta);
    void TimerLoadTimer();

    TDataModuleFrm &m_data;
    TFrmSteelMap &m_parameters;
    const settings::AppOptions &m_options;
    int m_selectedId = 0;
    bool m_loadPending = false;
    QList<ShapeView *> m_thumbnails;

    QLabel *Label1 = nullptr;
    QComboBox *ComBoxIndex = nullptr;
    QScrollArea *ScrollBoxGJ = nullptr;
    QWidget *m_shelf = nullptr; // the thumbnails' parent inside the scroll box
    QLabel *LabelID = nullptr;
    QLabel *LblID = nullptr;
    QLabel *LblFormula = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QTimer *TimerLoad = nullptr;
};

} // namespace library
