#pragma once

// What each result box says about its result, as a teacher would: how many
// terms of the series were summed, the exact value the closed form gives,
// and how far the shown result is from it. The window shows it in the box's
// tooltip, under the result, and gives it to assistive technology as the
// box's description.
//
// With separator ',' for p = 0,01, the variance box (p^2 is written with
// the superscript two, and "piu" with its accent):
//   Da M(X) (2379 termini) e M(X^2) (3212 termini).
//   Valore esatto (1 - p)/p^2 = 9900; differenza 2E-5 in piu, lasciata dal troncamento delle serie.
// and for p = 05, the box of M(X):
//   Somma dei primi 2 termini della serie.
//   Per p = 5 la formula esatta 1/p non si applica: vale per 0 < p < 1.
//
// The number of terms is the loop's passes plus the first term (k = 1),
// with which every sum starts. The closed forms, 1/p, (2 - p)/p^2 and
// (1 - p)/p^2, are computed in the extended arithmetic of the results and
// written in their 15-digit format, so the same p always gives the same
// digits. The difference is the shown result minus the closed form, rounded
// to the five decimals the result is shown with: it is what a reader
// compares, and it is not 0 exactly where the truncation of the series has
// changed the digits shown. Texts are Latin-1, two lines joined by '\n'.

#include "results.h"

#include <string>

namespace varianza {

// Never fails for any p: a closed form out of the extended range is said to
// be "fuori scala", and the caller's floating-point flags are left as they
// were.
std::string resultExplanation(ResultBox box, const ResultTriple &results, char separator);

} // namespace varianza
