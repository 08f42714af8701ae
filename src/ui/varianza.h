#pragma once

// The main window, TForm1, and its one instance Form1. TForm1, Form1, the
// controls' names (Edit1, Label7, Button1 ...) and the handlers'
// (Button1Click, Edit1Change ...) are the program's own and keep their
// spelling; the declarations below say what each control shows and the role
// it plays.
//
// Input: the user types p into Edit1. Every change of its text, typed or
// written by the calculation, runs Edit1Change, which hides the three result
// boxes Edit2, Edit3 and Edit4.
//
// Core call: the press button Button1 runs Button1Click, which hands the window
// to the calculation (core/calculation.h): the entry is read, clamped and
// parsed at once, the series are summed on a worker thread while the window
// stays alive, and the results are shown when they are done (ui/press.h).
// The calculation sees the window only through the operations of
// varianza::CalculationWindow, implemented here: read the entry, write the
// entry, show or hide a result box, write a result box, explain a result
// box's result, give a result box the picture of its sum. Texts cross that
// line as Latin-1 bytes.
//
// Display: the calculation may rewrite the entry (which hides the results
// through Edit1Change), then shows the three boxes and writes M(X), M(X^2)
// and the variance into them, what each result means into the box's
// tooltip and accessible description (core/explanation.h), and under those
// words in the tooltip the picture of how the sum got there
// (core/picture.h). An error ends
// the press in the window's guard (errorbox.h), which shows the error box.
// Button2 ends the event loop.
//
// Every caption, position, size, colour and font comes from the table of
// stored controls (varianza.cpp), which the build writes from the window's
// description (src/window.json), in the window's own pixels, which Qt
// scales as a whole by the desktop's scale. Where the resolution the window
// sees is still not the stored 96 pixels per inch (Qt's scaling turned off,
// a font resolution of its own), the layout is scaled once at creation by
// the program's rule (scaling.h).
// The controls sit on a fixed page inside a scroll area, so resizing the
// window moves nothing. A result box widens for a long result (controls.h).

#include "core/calculation.h"
#include "ui/accessibility.h"
#include "ui/errorbox.h"
#include "ui/scaling.h"

#include <functional>

#include <QWidget>

// The window's outer size, its font, the style's colours and the wait
// pointer, from the window's description.
#include "window_look.h"

class QLabel;
class QScrollArea;

namespace varianza::ui {
class EditBox;
class Press;
class PushButton;
class ResultEditBox;
} // namespace varianza::ui

class TForm1 : public QWidget, public varianza::CalculationWindow {
    Q_OBJECT

public:
    // Lays the window out for the primary screen's resolution.
    explicit TForm1(QWidget *parent = nullptr);
    // Lays it out for a screen of the given resolution.
    explicit TForm1(int screenDpi, QWidget *parent = nullptr);
    ~TForm1() override;

    // The controls, top to bottom on the page, and the role each plays; what
    // each shows is the window's description's (src/window.json).
    QLabel *Label7;                     // the heading
    QLabel *Label8;                     // the title
    QLabel *Label12;                    // the purpose ...
    QLabel *Label11;                    // ... its second line
    QLabel *Label6;                     // the range of p
    QLabel *Label1;                     // labels the entry
    varianza::ui::EditBox *Edit1;       // the entry: p, as the user types it
    varianza::ui::PushButton *Button1;  // the press (Button1Click)
    QLabel *Label2;                     // labels Edit2
    varianza::ui::ResultEditBox *Edit2; // the result M(X), the mean number of trials
    QLabel *Label3;                     // labels Edit3
    varianza::ui::ResultEditBox *Edit3; // the result M(X^2), the mean of its square
    QLabel *Label4;                     // labels Edit4
    varianza::ui::ResultEditBox *Edit4; // the result: the variance
    varianza::ui::PushButton *Button2;  // ends the program (Button2Click)
    QLabel *Label5;                     // where and when it was written

    // The factor the stored layout was scaled by at creation.
    varianza::ui::ScaleRatio scaling() const { return m_scaling; }

    void Button2Click(); // Button2: the program ends
    void Button1Click(); // Button1: the press
    void Edit1Change();  // the entry's text changed: the results are hidden

    // The decimal separator the next press reads and writes numbers with:
    // the user's locale's (ui/locale.h), read at creation and again when the
    // regional settings change.
    char decimalSeparator() const { return m_separator; }
    void setDecimalSeparator(char separator);

    // The parts of the window that assistive technology is told of.
    varianza::ui::AccessibleWindow accessibleWindow();

    // The window as the calculation sees it.
    std::string entryText() const override;
    void setEntryText(std::string_view text) override;
    void setResultVisible(varianza::ResultBox box, bool visible) override;
    void setResultText(varianza::ResultBox box, std::string_view text) override;
    void setResultExplanation(varianza::ResultBox box, std::string_view text) override;
    void setResultPicture(varianza::ResultBox box, const varianza::Picture &picture) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The steps of creation.
    void paintBackground();
    void createControls();
    void orderTabs();
    void connectHandlers();

    // A handler run inside the window's error guard.
    std::function<void()> guarded(void (TForm1::*handler)());

    varianza::ui::ResultEditBox *resultBox(varianza::ResultBox box) const;

    // Every handler of the window runs in it; the press too.
    varianza::ui::ErrorGuard m_guard;
    varianza::ui::ScaleRatio m_scaling;
    QScrollArea *m_scrollArea;
    QWidget *m_page;
    varianza::ui::Press *m_press;
    char m_separator;
    varianza::ui::ResultsNotice *m_resultsNotice = nullptr;
};

// The program's one window, owned by the application's start-up code.
extern TForm1 *Form1;
