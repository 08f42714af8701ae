#pragma once

// The window operations a press sends from the core (core.cpp) to the page,
// by number. The build writes the page's operation.js from this enum
// (operation.cmake), so the page reads the numbers the core sends.

namespace varianza::web {

enum class Operation : int {
    EntryText = 1,   // write the entry (its change hides the result boxes)
    ResultShown = 2, // show (text "1") or hide (text "0") a result box
    ResultText = 3,
    ResultExplanation = 4,
    Error = 5, // the press ended with this message; the page adds the period
};

} // namespace varianza::web
