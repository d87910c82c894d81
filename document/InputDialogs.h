#pragma once

#include <QDialog>

class QButtonGroup;
class QPlainTextEdit;

namespace document {

// The small input dialog of the sheet commands, laid out in dialog units of its font, with
// an optional choice of column alignment (1 left, 2 centre, 3 right).
class InputDialog : public QDialog
{
    Q_OBJECT

public:
    InputDialog(const QString &caption, const QString &prompt, const QString &text,
        bool withAlignment, QWidget *parent = nullptr);

    QString text() const;
    int alignment() const;
    QPlainTextEdit *textBox() const { return m_text; }

private:
    QPlainTextEdit *m_text = nullptr;
    QButtonGroup *m_align = nullptr;
};

} // namespace document
