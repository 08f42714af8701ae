#pragma once

// One press of "Calcola" as a row of a table: the entry typed, the entry
// after the press (the clamping may replace it), and the texts of M(X),
// M(X^2) and the variance. The core's, the window's and the locales' tables
// share it.

namespace varianza::test {

struct PressCase {
    const char *entry;
    const char *entryAfter;
    const char *meanX;
    const char *meanX2;
    const char *variance;
};

} // namespace varianza::test
