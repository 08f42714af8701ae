#pragma once

#include <QCursor>

// The two pointers of the window's buttons. "Calcola" shows the help-select
// pointer, an arrow with a question mark; "Esci" shows the program's own
// horizontal-split pointer, drawn from the bitmap in cursors.cpp.
namespace varianza::ui {

// The platform's "what's this" pointer.
QCursor helpSelectCursor();

// 32 x 32 monochrome, hot spot (16, 14) between the two lines: two black
// vertical lines 15 pixels long, one pixel apart, outlined in white, with a
// white-edged black arrowhead pointing left and one pointing right at
// mid-height.
QCursor horizontalSplitCursor();

} // namespace varianza::ui
