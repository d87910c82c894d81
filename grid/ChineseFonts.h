#pragma once

// The program's text is Simplified Chinese whatever the desktop's language. Sheets name
// their faces as Chinese offices do ("宋体", "黑体", …), faces a Linux desktop seldom has.

namespace grid {

// Makes every face the program gets from fontconfig draw ideographs in their Simplified
// Chinese forms: the language zh-cn for every match, the Song, FangSong and Kai names and
// the generic serif to DejaVu Serif with the serif SC face, the Hei names and the generic
// sans-serif to DejaVu Sans with the sans SC face (a machine that has a named face itself
// keeps it). Call it before the application object exists, in every program that draws.
void useChineseFonts();

} // namespace grid
