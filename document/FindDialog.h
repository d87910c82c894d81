#pragma once

#include <QDialog>

class QLineEdit;

namespace document {

// The non-modal find dialog of the main window: each press of its button asks for one
// search with the text as typed.
class FindDialogText : public QDialog
{
    Q_OBJECT

public:
    explicit FindDialogText(QWidget *parent = nullptr);

    QString text() const;
    QLineEdit *textBox() const { return m_text; }

signals:
    void findRequested(const QString &text);

private:
    QLineEdit *m_text = nullptr;
};

} // namespace document
