/*
 * Builds a fixed-size input dialog from absolute geometry: a wrapped prompt, a multi-line text box
 * with its text selected, an optional row of three alignment radio buttons, then the two buttons,
 * each placed below the one before. Horizontal sizes count quarters of the font's average letter
 * width and vertical ones eighths of its line height, both taken from dialogUnits. text() and
 * alignment() read the answers once the dialog is closed.
 */
#include "document/InputDialogs.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace document {

namespace {

// Average letter width and line height of the dialog font: its dialog units.
QSize dialogUnits(const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The advance of all 52 letters divided by 52; with letters averaging 6 px, w is 6, so 184 * w
    // / 4 gives a 276 px text box and the dialog is 300 px wide.
    return {metrics.horizontalAdvance(letters) / 52, metrics.height()};
}

} // namespace

InputDialog::InputDialog(const QString &caption, const QString &prompt, const QString &text,
    bool withAlignment, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    // Set before dialogUnits reads font(), so every size below follows this font.
    setFont(QFont(QStringLiteral("宋体"), 9));
    const QSize unit = dialogUnits(font());
    const int w = unit.width();
    const int h = unit.height();

    auto *label = new QLabel(prompt, this);
    label->setWordWrap(true);
    // The height comes from heightForWidth, so a long prompt wraps onto as many lines as it needs
    // and pushes everything under it down.
    label->setGeometry(8 * w / 4, 8 * h / 8, 184 * w / 4, label->heightForWidth(184 * w / 4));

    m_text = new QPlainTextEdit(text, this);
    m_text->setGeometry(8 * w / 4, label->geometry().bottom() + 1 + 5, 184 * w / 4, 160);
    m_text->selectAll();
    int bottom = m_text->geometry().bottom() + 1;

    if (withAlignment) {
        auto *alignLabel = new QLabel(QStringLiteral("列文本对齐："), this);
        alignLabel->adjustSize();
        alignLabel->move(8 * w / 4, bottom + 8);
        m_align = new QButtonGroup(this);
        int x = alignLabel->geometry().right() + 1;
        const QStringList choices {
            QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
        for (int i = 0; i < choices.size(); ++i) {
            auto *radio = new QRadioButton(choices[i], this);
            radio->setGeometry(x, bottom + 4, 60, alignLabel->height() + 8);
            m_align->addButton(radio, i + 1);
            // Radio buttons start 60 px apart, with 15 px more after the first: at x, x + 75 and x
            // + 135.
            x += 60 + (i == 0 ? 15 : 0);
        }
        m_align->button(1)->setChecked(true);
        // The button row goes below whichever ends lower, the label or the radio row.
        bottom = std::max(alignLabel->geometry().bottom(), bottom + 4 + alignLabel->height() + 8);
    }

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    ok->setDefault(true);
    ok->setGeometry(90 * w / 4, bottom + 10, 50 * w / 4, 14 * h / 8);
    cancel->setGeometry(143 * w / 4, bottom + 10, 50 * w / 4, 14 * h / 8);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(200 * w / 4, ok->geometry().bottom() + 1 + 10);
}

QString InputDialog::text() const
{
    return m_text->toPlainText();
}

int InputDialog::alignment() const
{
    // Without the alignment row the answer is 1, so callers always get a valid choice.
    return m_align ? m_align->checkedId() : 1;
}

} // namespace document
