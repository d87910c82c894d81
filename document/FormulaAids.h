#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace grid {
class GridClass;
} // namespace grid

namespace document {

// The contents of the formula popup, the variable list and the symbol dialog, without
// their windows.

// An item holding "─" is a section line and inserts nothing.
inline constexpr char16_t SectionMark = u'─';

QStringList functionListItems();
// What inserting an item of the function or project variable list puts into the editor:
// the text before the first "：", trimmed; nothing for a section line.
std::optional<QString> insertionText(const QString &item);
// The editor's text after inserting: its trimmed text followed by the insertion, or the
// insertion alone when the editor holds only blanks.
QString appendToEditorText(const QString &editorText, const QString &insertion);

// The header, then one item per row with a formula: formula, "：", member name and weight.
QStringList projectVariableItems(const grid::GridClass &sheet);

inline constexpr char16_t CustomHeader[] = u"──变量名─────项目名称────计算公式────说明────";
// The custom formula list: the header and the non-blank lines of Formula.dat (GBK), or
// the built-in defaults when there is no file. Fails when the file exists but cannot be
// read.
std::optional<QStringList> customFormulaItems(const QString &formulaFile);
QStringList parseFormulaFile(const QByteArray &bytes);
// Fields of a custom entry, split at "\" and at blanks outside double quotes.
QStringList splitCustomFields(const QString &entry);

struct VariableSummary
{
    QString name;
    int count = 0;
    QString weight; // the sum of the rows' weights, "0.##"
};
// One line per distinct name of column 13, in the order of each name's last occurrence.
std::vector<VariableSummary> variableSummary(const grid::GridClass &sheet);

// The symbol grid: 13 rows of 17 cells (the last row shorter), and the special characters
// as {caption, text}.
const std::vector<QStringList> &symbolRows();
struct SpecialCharacter
{
    QString caption;
    QString text;
};
const std::vector<SpecialCharacter> &specialCharacters();

} // namespace document
