#pragma once

// The window's notation as an Italian teacher reads it aloud, for what
// assistive technology hands to a screen reader. Read symbol by symbol,
// "M(X^2)" becomes "M aperta parentesi X accento circonflesso 2 chiusa
// parentesi"; in words it is "M di X al quadrato":
//   "M(X)"                      -> "M di X"
//   "M(X^2)"                    -> "M di X al quadrato"
//   "Varianza=M(X^2)-M(X)^2="   -> "Varianza uguale a M di X al quadrato meno il quadrato di M di X"
//   "(1 - p)/p²"                -> "1 meno p, fratto p al quadrato"
//   "1/p = 3,33333333333333; differenza 2E-5 in più"
//                               -> "1 fratto p uguale a 3,33333333333333, differenza 2 per 10 alla meno 5 in più"
//   "(Attenzione, 0<p<1)"       -> "Attenzione, 0 minore di p minore di 1"
//   "Da M(X) (58 termini) e"    -> "Da M di X, 58 termini, e"
// Digits and the decimal separator inside a number stay as they are, so a
// number is read as it is written; a caption's closing '=', which only
// points at the box beside it, is not read.

#include <QString>

namespace varianza::ui {

QString spokenForm(const QString &notation);

} // namespace varianza::ui
