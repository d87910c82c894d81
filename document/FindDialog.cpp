#include "document/FindDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_text, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(close);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, [this] { emit findRequested(text()); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

QString FindDialogText::text() const
{
    return m_text->text();
}

} // namespace document
