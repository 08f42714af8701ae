#pragma once

// The units a screen reader reads an edit box's text by: characters, words,
// sentences and lines, and where each lies. A screen reader asks for the unit
// at, before or after an offset whenever the text cursor moves, by character
// with the arrows and by word with Ctrl and the arrows.
//
// The boxes hold one line: a number, or whatever was typed or pasted into p.
// A word is a run of characters other than white space, with the white space
// that follows it, so a number is one word whole, with its sign, separator
// and exponent: "-161973000", "2,22222218889084E15", "0,3". The text before
// the first word, if it starts with white space, is a unit of its own. A
// sentence, a line and a paragraph are the whole text. A character is one
// UTF-16 code unit, or a surrogate pair whole.
//
// Every query is answered by a walk over the text from the offset, which ends
// at the text's ends; an offset outside the text has no unit.

#include <QAccessible>
#include <QString>

namespace varianza::ui {

// A unit's place in the text, from its first character to the one after its
// last; -1 for both when there is no such unit.
struct TextSpan {
    int start = -1;
    int end = -1;

    bool operator==(const TextSpan &) const = default;
};

enum class TextSide { Before, At, After };

// The unit of the given kind before, at or after offset, where -1 stands for
// the end of the text. At the end of the text, the unit at it is the last
// one (no character is there), the unit before it the one before that.
//   ("0,3", 1, WordBoundary, At) -> {0, 3}
//   ("0,3 1", 4, WordBoundary, Before) -> {0, 4}
//   ("0,3", 3, CharBoundary, At) -> {-1, -1}    ("0,3", 3, CharBoundary, Before) -> {2, 3}
//   ("0,3", -1, LineBoundary, At) -> {0, 3}     ("0,3", 0, LineBoundary, After) -> {-1, -1}
TextSpan textUnit(const QString &text, int offset, QAccessible::TextBoundaryType kind, TextSide side);

} // namespace varianza::ui
