#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace settings {

// A colour choice: a swatch of the chosen colour, a button with the colour table (and the
// system's colour dialog for any other colour), and a button for no colour at all, which
// gives an invalid QColor.
class ColorPicker : public QWidget
{
    Q_OBJECT

public:
    explicit ColorPicker(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color); // no signal

signals:
    // The user chose a colour (invalid: none).
    void colorSelected(const QColor &color);

private:
    void choose(const QColor &color);
    void chooseOther();
    QMenu *makeTable();
    void showSwatch();

    QColor m_color;
    QLabel *m_swatch;
    QToolButton *m_table;
    QToolButton *m_none;
};

} // namespace settings
