#pragma once

#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace grid {
class GridClass;
class GridView;
} // namespace grid

namespace handbook {

// "明川工程预算手册": the handbook's topics in a tree and the chosen topic's table beside
// it. A window of its own, apart from the documents; it closes for good (the main window
// makes a new one when asked again).
class TFrmScale : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmScale(QWidget *parent = nullptr);
    ~TFrmScale() override;

    // Shows a topic, or the "关于" box for the root; false for an unknown name.
    bool chooseTopic(const QString &name);
    QString topic() const { return m_topic; }
    grid::GridClass &table() const { return *m_grid; }

private:
    void TreeView1Change();
    void BtnSumClick();

    std::unique_ptr<grid::GridClass> m_grid;
    QString m_topic;
    QTreeWidget *TreeView1 = nullptr;
    QStackedWidget *m_pages = nullptr;
    grid::GridView *asgrid = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Lblgs = nullptr;
    QPushButton *BtnSum = nullptr;
    QPushButton *BtnExit = nullptr;
};

} // namespace handbook
