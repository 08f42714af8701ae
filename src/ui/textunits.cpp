#include "ui/textunits.h"

namespace varianza::ui {

namespace {

// Whether a unit of the given kind starts at position, which lies strictly
// inside the text: the text's two ends are boundaries of every kind.
bool startsUnit(const QString &text, int position, QAccessible::TextBoundaryType kind)
{
    switch (kind) {
    case QAccessible::CharBoundary:
        // Never between the two halves of a surrogate pair.
        return !(text.at(position).isLowSurrogate() && text.at(position - 1).isHighSurrogate());
    case QAccessible::WordBoundary:
        return !text.at(position).isSpace() && text.at(position - 1).isSpace();
    default:
        // A sentence, a line, a paragraph: the whole one-line text.
        return false;
    }
}

// The first boundary after position, or the text's end.
int nextBoundary(const QString &text, int position, QAccessible::TextBoundaryType kind)
{
    const int count = static_cast<int>(text.size());
    int next = position + 1;
    while (next < count && !startsUnit(text, next, kind))
        ++next;
    return next;
}

// The last boundary before position, or the text's start.
int previousBoundary(const QString &text, int position, QAccessible::TextBoundaryType kind)
{
    int previous = position - 1;
    while (previous > 0 && !startsUnit(text, previous, kind))
        --previous;
    return previous;
}

// The unit at offset, within [0, count]; at the end, the last unit.
TextSpan unitAt(const QString &text, int offset, QAccessible::TextBoundaryType kind)
{
    const int count = static_cast<int>(text.size());
    if (offset == count) {
        if (kind == QAccessible::CharBoundary)
            return {};
        return {previousBoundary(text, count, kind), count};
    }
    const int start = offset == 0 || startsUnit(text, offset, kind) ? offset : previousBoundary(text, offset, kind);
    return {start, nextBoundary(text, offset, kind)};
}

} // namespace

TextSpan textUnit(const QString &text, int offset, QAccessible::TextBoundaryType kind, TextSide side)
{
    const int count = static_cast<int>(text.size());
    if (offset == -1)
        offset = count;
    if (offset < 0 || offset > count || count == 0)
        return {};
    if (kind == QAccessible::NoBoundary)
        return side == TextSide::At ? TextSpan {0, count} : TextSpan {};

    const TextSpan at = unitAt(text, offset, kind);
    switch (side) {
    case TextSide::At:
        return at;
    case TextSide::Before: {
        // No character stands at the end; the one before it ends there.
        const int start = at.start == -1 ? count : at.start;
        if (start == 0)
            return {};
        return {previousBoundary(text, start, kind), start};
    }
    case TextSide::After:
        if (at.end == -1 || at.end == count)
            return {};
        return {at.end, nextBoundary(text, at.end, kind)};
    }
    return {};
}

} // namespace varianza::ui
