#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QTableWidget;

namespace document {

class TFrmChild;

// The symbol dialog: a grid of symbols and a list of special characters; the chosen one
// goes into the cell being edited, at the caret, or replaces the current cell.
class TFrmSign : public QDialog
{
    Q_OBJECT

public:
    TFrmSign(std::function<TFrmChild *()> active, QWidget *parent = nullptr);

    QTableWidget *grid() const { return GridSign; }
    QListWidget *specialList() const { return ListBox1; }
    QString symbol() const;
    void BtnInsertClick();

private:
    std::function<TFrmChild *()> m_active;
    QTableWidget *GridSign = nullptr;
    QListWidget *ListBox1 = nullptr;
    QLabel *Label2 = nullptr;
};

} // namespace document
