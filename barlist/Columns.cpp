/*
 * Holds the fixed defaults of every system column, one entry per SheetColumn in enum order, and
 * hands them out either as the whole table or as one caption by index.
 */
#include "barlist/Columns.h"

namespace barlist {

namespace {

using enum grid::HAlign;

// Entries must stay in SheetColumn order because both accessors index this array by the enum
// value. The fields follow SystemColumn: caption, width (-1 for the grid default), alignment,
// wrap, hidden in a new sheet, editable.
const std::array<SystemColumn, SystemColumnCount> kColumns {{
    {u"序号", 30, General, false, false, false},
    {u"钢筋编号", 60, Left, false, false, true},
    {u"构件名称", 100, Left, true, false, true},
    {u"等级", 40, Center, false, false, true},
    {u"直径", 40, Center, false, false, true},
    {u"钢筋图样", 140, General, false, false, true},
    {u"断料尺寸计算式(mm)", 200, Left, true, false, true},
    {u"断料尺寸(m)", 75, Right, false, false, false},
    {u"构件数", 50, Center, false, false, true},
    {u"单件根数", 80, Left, true, false, true},
    {u"总根数", 40, Center, false, false, false},
    {u"重量(kg)", 60, Right, false, false, false},
    {u"备注", 60, Left, false, false, true},
    {u"变量", 40, Center, false, true, true},
    {u"比重", 45, Right, false, true, true},
    {u"ID", -1, General, false, true, true},
    {u"单根接头数", 65, Center, false, true, true},
    {u"总接头数", 52, Center, false, true, true},
    {u"参数", -1, General, false, true, true},
}};

} // namespace

const std::array<SystemColumn, SystemColumnCount> &systemColumns()
{
    return kColumns;
}

QString systemCaption(int column)
{
    // Any index below 0 or at SystemColumnCount and above yields an empty string instead of
    // reading past the array.
    return column >= 0 && column < SystemColumnCount
        ? QString::fromUtf16(kColumns[size_t(column)].caption)
        : QString();
}

} // namespace barlist
