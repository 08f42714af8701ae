#pragma once

// The window's edit boxes and push buttons: Qt's line edit and push button
// with the few differences this program's window has.

#include "core/picture.h"

#include <QLineEdit>
#include <QPushButton>

namespace varianza::ui {

// A single-line edit box with a sunken border and no inner margin: the text
// starts at the border's inner edge, top-aligned, and is clipped there.
class EditBox : public QLineEdit {
    Q_OBJECT

public:
    explicit EditBox(QWidget *parent = nullptr);

    // The text cursor's rectangle, in the box's coordinates, wherever it is
    // in the text: where assistive technology finds the characters.
    QRect textCursorRect() const { return cursorRect(); }

    // Where Ctrl with an arrow moves the text cursor from: the start of the
    // next word, or of the word the cursor is in or just after (textunits.h).
    //   ("0,3 0,5", 0, forward) -> 4    ("0,3 0,5", 4, forward) -> 7
    //   ("0,3 0,5", 7, back) -> 4       ("0,3 0,5", 5, back) -> 4    ("  0,3", 2, back) -> 0
    static int wordMoveTarget(const QString &text, int from, bool forward);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // How much wider the box is than the room its text has.
    int frameAllowance() const;
};

// A result box: an edit box that shows the whole of every text the window
// writes into it, without scrolling. A text that fits the box as laid out
// leaves it exactly as laid out; a longer one widens it to the right, as far
// as a limit; a text still too wide there takes the largest smaller font
// size that fits. The tooltip holds the whole text, and a box that loses the
// keyboard focus shows its text from the start again.
//
// The box also explains its result: the tooltip that comes up (hovering, or
// Ctrl+F1 with the focus in the box, the key that shows a focused control's
// tooltip on the desktops the program runs on) shows the explanation under
// the text and the picture of the sum under both (resulttip.h); the
// explanation is the box's accessible description. Both belong to the
// result they were made with; hiding the box or typing into it takes them
// back.
class ResultEditBox : public EditBox {
    Q_OBJECT

public:
    explicit ResultEditBox(QWidget *parent = nullptr);

    // Takes the box's present place and font as its laid-out ones, and the
    // right edge it may grow to.
    void setLaidOut(int rightLimit);

    // Writes a result and fits the box to it.
    void showResult(const QString &text);

    // What the result means; an empty text takes the explanation back, and
    // the picture with it.
    void setExplanation(const QString &explanation);
    // How the result was summed, shown under the explanation.
    void setPicture(const varianza::Picture &picture);

    // Brings up the box's tooltip at a global position, as hovering there
    // does: the text, the explanation and the picture.
    void showTip(const QPoint &globalPos);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The box's width that shows the whole text in this font.
    int widthFor(const QFont &font) const;

    varianza::Picture m_picture {};
    QRect m_laidOutRect;
    QFont m_laidOutFont;
    int m_rightLimit = 0;
    int m_frameAllowance = 0;
};

// A push button that is never a default button: Enter presses it only when it
// has the focus, as Space does, and never from an edit box.
class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace varianza::ui
