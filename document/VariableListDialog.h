#pragma once

#include <QDialog>

#include <functional>

class QTableWidget;

namespace document {

class TFrmChild;

// The variable list: each name of the variable column with how many rows carry it and
// their total weight, taken when the dialog opens. Inserts a total row for a name.
class TFrmVarSum : public QDialog
{
    Q_OBJECT

public:
    // `active` gives the document window to work on, or nullptr when none is open.
    TFrmVarSum(std::function<TFrmChild *()> active, QWidget *parent = nullptr);

    QTableWidget *grid() const { return EGridVar; }
    void BtnInsertClick();

private:
    void FormCreate();

    std::function<TFrmChild *()> m_active;
    QTableWidget *EGridVar = nullptr;
};

} // namespace document
