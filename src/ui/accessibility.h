#pragma once

// What assistive technology reads of the window, through Qt's accessibility
// bridge (AT-SPI on Linux); nothing here changes what the window shows or
// how its keys work.
//
// Each edit box carries the name of its quantity, "p", "M(X)", "M(X^2)" or
// "Varianza", and is labelled by the label in front of it; the window is a
// frame named by its caption. After a press the result boxes announce their
// new texts, and "Calcola", where the focus is after a click or a key on it,
// takes as its description all three results with their names:
//   "M(X) 3,33333, M(X^2) 18,88889, Varianza 7,77778"
// and reports the change; a screen reader reads it with the button. Qt 6.4
// has no announcement event, and the description is what its AT-SPI bridge
// carries of a focused control. Hiding the results clears it again.

#include <QString>

class TForm1;

namespace varianza::ui {

// Names the boxes, ties each label to its box and makes the window a frame.
void describeForAssistiveTechnology(TForm1 &form);

// The results the window shows, each after its box's name.
QString resultsAnnouncement(const TForm1 &form);

// Tells assistive technology that a press has written the results.
void announceResults(TForm1 &form);

} // namespace varianza::ui
