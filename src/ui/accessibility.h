#pragma once

// What assistive technology reads of the window, through Qt's accessibility
// bridge (AT-SPI on Linux, UI Automation on Windows); nothing here changes
// what the window shows or how its keys work.
//
// Whatever is written in the window's notation goes out in words, as a
// teacher reads it aloud (spoken.h): the names, the descriptions and the
// captions' names. What the window shows, tooltips included, and the values
// stay as they are, so that a value is heard as the box shows it.
//
// The window is a frame named by its caption, and described by the
// explanation its labels give, with the valid range of p:
//   "Valor medio M di X delle prove da effettuare perché si verifichi un
//    evento di probabilità p. Attenzione, 0 minore di p minore di 1"
// Each edit box carries the name of its quantity, "p", "M di X", "M di X al
// quadrato" or "Varianza", which is what a screen reader reads it by: the
// label in front of it says that it labels the box, but the box does not
// point back to it, since a screen reader would read the whole caption,
// "Varianza uguale a M di X al quadrato meno il quadrato di M di X", in
// place of the name. Its text is reported as one run from its first
// character to its last, so that a screen reader reads the whole value. A
// result box's description is the explanation of its result, in words.
//
// After a press the result boxes announce their new texts, and the window
// announces the three results with their names:
//   "M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778"
// once per press, and "Calcola", where the focus is after a click or a key
// on it, takes the same text as its description, which a screen reader reads
// with the button. Qt 6.4 has no announcement event, and its AT-SPI bridge
// reports a changed description without the new text. How the announcement
// is made depends on the bridge (ResultsAnnouncer). Hiding the results
// withdraws the description and the notification object.

#include <QString>
#include <QtGlobal>

#include <array>

class QLabel;
class QMetaObject;
class QPushButton;
class QWidget;

namespace varianza::ui {

class EditBox;
class ResultsNotice;

// An edit box, the label in front of it and the name of its quantity, in
// the window's notation.
struct NamedBox {
    QLabel *label;
    EditBox *box;
    QString name;
};

// The parts of the window that assistive technology is told of.
struct AccessibleWindow {
    QWidget *window;
    NamedBox entry;
    std::array<NamedBox, 3> results; // M(X), M(X^2), the variance
    QPushButton *calculate;          // "Calcola"
    QString purpose;                 // what the window is for, and the range of p
    ResultsNotice *notice = nullptr; // the results' notification, once describeForAssistiveTechnology made it
};

// How the window tells a screen reader of the results after a press.
enum class ResultsAnnouncer {
    // A notification object of the window that shows up on the
    // accessibility bus: AT-SPI, where a screen reader speaks a
    // notification when it appears, wherever the focus is.
    NotificationObject,
    // A notification raised by the window itself. Qt 6.4's UI Automation
    // bridge leaves out objects that are not widgets and raises nothing when
    // one appears or a description changes; the one event it turns into a
    // spoken notification (UiaRaiseNotificationEvent, replacing speech in
    // progress) is a value change whose value is a text. On AT-SPI such a
    // change of an object without a value is only a warning.
    RaisedNotification,
};

// The way of the accessibility bridge the program is built for, defined in
// the file of its platform (accessibility_linux.cpp, accessibility_windows.cpp),
// which the build picks.
extern const ResultsAnnouncer kPlatformResultsAnnouncer;

// Makes the program's own accessible interfaces the ones Qt serves, for
// windows of the given class and for the edit boxes: before the window's
// controls exist, since Qt keeps the first interface it makes for a control.
// The first call installs them; later calls must name the same class.
void installAccessibleInterfaces(const QMetaObject &windowClass);

// Names the boxes and the labels, ties each label to its box, describes the
// window and makes the notification of the results, announced the
// platform's way; returns the notification, which the window hands back in
// its AccessibleWindow.
ResultsNotice *describeForAssistiveTechnology(const AccessibleWindow &window);

// Makes the window's notification announce the results of later presses
// the given way. The program never calls it: it announces its platform's
// way. The window tests do, to hear each bridge's way on any platform.
void setResultsAnnouncer(const AccessibleWindow &window, ResultsAnnouncer announcer);

// The results the window shows, each after its box's name.
QString resultsAnnouncement(const AccessibleWindow &window);

// Tells assistive technology that a press has written the results.
void announceResults(const AccessibleWindow &window);

} // namespace varianza::ui
