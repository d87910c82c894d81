#pragma once

#include "grid/GridClass.h"

#include <QString>
#include <QStringList>

#include <array>

// What every part of the program knows of a bar list: its system columns. The calculation,
// the document, the reports and the exports use it.
namespace barlist {

// The system columns of a bar-list sheet, always addressed by index (users rename
// captions).
enum SheetColumn {
    ColNumber = 0, // row number, drawn by the grid
    ColMark, // bar mark; "*" or "∑" marks a summary row
    ColMember,
    ColGrade,
    ColDiameter,
    ColShape, // picture of the bar shape (image cell)
    ColFormula, // cutting-length formula, mm
    ColLength, // cutting length, m (computed)
    ColMembers,
    ColBarsPerMember,
    ColTotalBars, // computed
    ColWeight, // computed, kg
    ColRemarks,
    ColVariable, // name other formulas use for this row's length
    ColUnitWeight, // kg/m
    ColShapeId,
    ColJointsPerBar,
    ColTotalJoints, // computed
    ColParameters, // shape parameters, one "name=expression" per line
    SystemColumnCount
};

struct SystemColumn
{
    const char16_t *caption;
    int width; // pixels; -1: the grid's default width
    grid::HAlign align;
    bool wrap;
    bool hiddenInNewSheet;
    bool editable;
};

const std::array<SystemColumn, SystemColumnCount> &systemColumns();
QString systemCaption(int column);

} // namespace barlist
