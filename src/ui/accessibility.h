#pragma once

// What assistive technology reads of the window, through Qt's accessibility
// bridge (AT-SPI on Linux); nothing here changes what the window shows or
// how its keys work.
//
// The window is a frame named by its caption, and described by the
// explanation its labels give, with the valid range of p:
//   "Valor medio M(X) delle prove da effettuare perché si verifichi un evento
//    di probabilità p. (Attenzione, 0<p<1)"
// Each edit box carries the name of its quantity, "p", "M(X)", "M(X^2)" or
// "Varianza", and is labelled by the label in front of it. Its text is
// reported as one run from its first character to its last, so that a
// screen reader reads the whole value.
//
// After a press the result boxes announce their new texts, and the window
// announces the three results with their names:
//   "M(X) 3,33333, M(X^2) 18,88889, Varianza 7,77778"
// through a notification of its own that shows up on the accessibility bus
// (a screen reader speaks a notification when it appears, wherever the focus
// is), and "Calcola", where the focus is after a click or a key on it, takes
// the same text as its description, which a screen reader reads with the
// button. Qt 6.4 has no announcement event, and its AT-SPI bridge reports a
// changed description without the new text. Hiding the results withdraws
// both.

#include <QString>

class TForm1;

namespace varianza::ui {

// Makes the window's own accessible interfaces the ones Qt serves: before
// the window's controls exist, since Qt keeps the first interface it makes
// for a control.
void installAccessibleInterfaces();

// Names the boxes, ties each label to its box, describes the window and
// makes the notification of the results.
void describeForAssistiveTechnology(TForm1 &form);

// The results the window shows, each after its box's name.
QString resultsAnnouncement(const TForm1 &form);

// Tells assistive technology that a press has written the results.
void announceResults(TForm1 &form);

} // namespace varianza::ui
