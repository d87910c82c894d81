#include "document/FindDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace document {

FindDialogText::FindDialogText(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialogText"));
    setWindowTitle(QStringLiteral("查找"));
    setModal(false);
    auto *label = new QLabel(QStringLiteral("查找内容(&N):"), this);
    m_text = new QLineEdit(this);
    label->setBuddy(m_text);
    auto *find = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    find->setObjectName(QStringLiteral("BtnFind"));
    find->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("取消"), this);

    // The text on the line of the button that uses it, the buttons one above the other; the
    // layout sizes everything from the fonts, so nothing clips at any scale.
    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(find, 0, 2);
    layout->addWidget(close, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnMinimumWidth(1, 12 * fontMetrics().averageCharWidth() + 8);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(find, &QPushButton::clicked, this, [this] { emit findRequested(text()); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

QString FindDialogText::text() const
{
    return m_text->text();
}

} // namespace document
