#include "ui/textunits.h"

#include <gtest/gtest.h>

namespace {

using namespace varianza::ui;

constexpr auto Char = QAccessible::CharBoundary;
constexpr auto Word = QAccessible::WordBoundary;
constexpr auto Sentence = QAccessible::SentenceBoundary;
constexpr auto Paragraph = QAccessible::ParagraphBoundary;
constexpr auto Line = QAccessible::LineBoundary;
constexpr auto Whole = QAccessible::NoBoundary;
constexpr auto Before = TextSide::Before;
constexpr auto At = TextSide::At;
constexpr auto After = TextSide::After;
constexpr TextSpan None {};

TEST(TextUnitsTest, UnitAtBeforeAndAfterAnOffset)
{
    const struct {
        const char16_t *text;
        int offset;
        QAccessible::TextBoundaryType kind;
        TextSide side;
        TextSpan span;
    } cases[] = {
        // A number is one word, whatever the offset in it, and at its end.
        {u"0,3", 0, Word, At, {0, 3}},
        {u"0,3", 2, Word, At, {0, 3}},
        {u"0,3", 3, Word, At, {0, 3}},
        {u"0,3", -1, Word, At, {0, 3}},
        {u"0,3", -1, Word, Before, None},
        {u"0,3", 0, Word, After, None},
        {u"-161973000", 0, Word, At, {0, 10}},
        {u"-161973000", 1, Word, At, {0, 10}},
        {u"2,22222218889084E15", 17, Word, At, {0, 19}},
        // Words are parted by white space, which goes with the word before.
        {u"0,3 1e-5", 3, Word, At, {0, 4}},
        {u"0,3 1e-5", 4, Word, At, {4, 8}},
        {u"0,3 1e-5", 6, Word, At, {4, 8}},
        {u"0,3 1e-5", 8, Word, At, {4, 8}},
        {u"0,3 1e-5", 8, Word, Before, {0, 4}},
        {u"0,3 1e-5", 5, Word, Before, {0, 4}},
        {u"0,3 1e-5", 1, Word, After, {4, 8}},
        {u"0,3 1e-5", 4, Word, After, None},
        {u"0,3  ", 5, Word, At, {0, 5}},
        // White space before the first word is a unit of its own.
        {u"  0,3", 0, Word, At, {0, 2}},
        {u"  0,3", 1, Word, After, {2, 5}},
        {u"  0,3", 3, Word, Before, {0, 2}},
        // No character stands at the end; the last one ends there.
        {u"0,3", 0, Char, At, {0, 1}},
        {u"0,3", 2, Char, At, {2, 3}},
        {u"0,3", 3, Char, At, None},
        {u"0,3", 3, Char, Before, {2, 3}},
        {u"0,3", -1, Char, Before, {2, 3}},
        {u"0,3", 0, Char, Before, None},
        {u"0,3", 1, Char, After, {2, 3}},
        {u"0,3", 2, Char, After, None},
        {u"0,3", 3, Char, After, None},
        // A surrogate pair is one character, from either half.
        {u"1\U0001F600", 1, Char, At, {1, 3}},
        {u"1\U0001F600", 2, Char, At, {1, 3}},
        {u"1\U0001F600", 3, Char, Before, {1, 3}},
        {u"1\U0001F600", 0, Char, After, {1, 3}},
        // A sentence, a line and a paragraph are the whole one-line text.
        {u"0,3 1", 1, Sentence, At, {0, 5}},
        {u"0,3 1", -1, Sentence, At, {0, 5}},
        {u"0,3 1", 5, Line, At, {0, 5}},
        {u"0,3 1", 2, Paragraph, At, {0, 5}},
        {u"0,3 1", 2, Line, Before, None},
        {u"0,3 1", 5, Line, Before, None},
        {u"0,3 1", 0, Sentence, After, None},
        {u"0,3", 1, Whole, At, {0, 3}},
        {u"0,3", 1, Whole, After, None},
        // Nothing outside the text, and nothing in an empty one.
        {u"0,3", 4, Word, At, None},
        {u"0,3", 4, Char, Before, None},
        {u"0,3", -3, Line, At, None},
        {u"", 0, Word, At, None},
        {u"", -1, Char, Before, None},
        {u"", 0, Line, At, None},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(testing::Message() << '"' << text.toStdString() << "\" at " << c.offset << ", boundary " << c.kind
                                        << ", side " << static_cast<int>(c.side));
        const TextSpan span = textUnit(text, c.offset, c.kind, c.side);
        EXPECT_EQ(span.start, c.span.start);
        EXPECT_EQ(span.end, c.span.end);
    }
}

// Moving by word from either end of a long entry visits each word once, as
// a screen reader does with Ctrl and the arrows.
TEST(TextUnitsTest, WalkingByWordVisitsEachWordOfALongEntry)
{
    QString text;
    for (int word = 0; word < 1000; ++word)
        text += QStringLiteral("%1,5 ").arg(word % 10);
    const int count = static_cast<int>(text.size());

    int forward = 0;
    for (TextSpan span = textUnit(text, 0, Word, At); span != None; span = textUnit(text, span.start, Word, After)) {
        ASSERT_EQ(span.start, 4 * forward);
        ASSERT_EQ(span.end, span.start + 4);
        ++forward;
    }
    EXPECT_EQ(forward, 1000);

    int backward = 0;
    for (TextSpan span = textUnit(text, count, Word, At); span != None;
         span = textUnit(text, span.start, Word, Before)) {
        ASSERT_EQ(span.end, count - 4 * backward);
        ++backward;
    }
    EXPECT_EQ(backward, 1000);
}

} // namespace
