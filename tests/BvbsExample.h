#pragma once

// The published example record of the machine-data format, as fields.

#include "machine/Bvbs.h"

//   BF2D@HjTestPDF@r417@ia@p1@l1000@n10@e0.888@d12@gB500A@s48@v@Gl400@w90@l600@w0@C72@
inline machine::BvbsRecord publishedExampleRecord()
{
    machine::BvbsRecord r;
    r.project = "TestPDF";
    r.drawing = "417";
    r.index = "a";
    r.mark = "1";
    r.length = 1000;
    r.count = 10;
    r.weight = 0.888;
    r.diameter = 12;
    r.grade = "B500A";
    r.mandrel = 48;
    r.geometry = {{'l', 400}, {'w', 90}, {'l', 600}, {'w', 0}};
    return r;
}
