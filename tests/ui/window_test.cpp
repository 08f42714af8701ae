#include "core/moments.h"
#include "core/numtext.h"
#include "press_case.h"
#include "ui/controls.h"
#include "ui/press.h"
#include "ui/resulttip.h"
#include "ui/scaling.h"
#include "ui/varianza.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const char *name(const QWidget *widget)
{
    static QByteArray buffer;
    buffer = widget != nullptr ? widget->objectName().toLatin1() : QByteArrayLiteral("(none)");
    return buffer.constData();
}

class WindowTest : public ShownWindowTest {
protected:
    QWidget *control(const char *objectName) const { return form->findChild<QWidget *>(QLatin1String(objectName)); }

    std::vector<varianza::ui::EditBox *> resultBoxes() const { return {form->Edit2, form->Edit3, form->Edit4}; }

    // A result's tip brought up from the keyboard, as a person without a
    // pointer brings it up: the one shown afterwards, if any.
    static varianza::ui::ResultTip *tipFromTheKeyboard(varianza::ui::EditBox *box)
    {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_F1, Qt::ControlModifier);
        return varianza::ui::ResultTip::visibleTip();
    }

    void waitForThePress() const { ::waitForThePress(*form); }

    void press()
    {
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        waitForThePress();
    }

    void expectResults(const char *meanX, const char *meanX2, const char *variance) const
    {
        const char *expected[] = {meanX, meanX2, variance};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(resultBoxes()[static_cast<std::size_t>(i)]->isVisible());
            EXPECT_EQ(resultBoxes()[static_cast<std::size_t>(i)]->text(), QString::fromLatin1(expected[i]));
        }
    }

    void expectResultsHidden() const
    {
        for (const auto *box : resultBoxes()) {
            SCOPED_TRACE(name(box));
            EXPECT_TRUE(box->isHidden());
        }
    }
};

TEST_F(WindowTest, StartsWithEmptyVisibleResultsAndTheFocusInTheEntry)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Speranza matematica e varianza"));
    EXPECT_EQ(form->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    for (const auto *box : resultBoxes()) {
        SCOPED_TRACE(name(box));
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_FALSE(box->isReadOnly());
    }
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    EXPECT_EQ(form->Edit1->selectedText(), QString());
}

// The window's table below, its caption, size, place and colours in the tests
// after it are written out here by hand, on purpose, and not read from the
// window's description (src/window.json) that the window, the page, the
// packages and every other test are made from or read: they are the one
// independent reference the description is checked against. A change to the
// window's look is made in the description and then, knowingly, here; a slip
// in the description fails here instead of passing unseen everywhere.
TEST_F(WindowTest, EveryControlAtItsStoredPlaceWithItsCaptionAndFont)
{
    const struct {
        const char *name;
        QRect rect;
        const char *caption;
        int fontHeight;
        bool bold;
        bool italic;
        bool underline;
    } cases[] = {
        {"Label1", {120, 192, 25, 24}, "p=", 19, true, false, false},
        {"Label7", {120, 0, 167, 24}, "VARTELQUIN", 19, true, false, false},
        {"Label8", {80, 32, 357, 24}, "Speranza matematica M(X) e Varianza", 19, true, false, false},
        {"Label11", {72, 104, 426, 24}, "perch\xe9 si verifichi un evento di probabilit\xe0 p.", 19, true, true, false},
        {"Label12", {80, 72, 398, 24}, "Valor medio M(X) delle prove da effettuare", 19, true, false, false},
        {"Label2", {224, 232, 59, 24}, "M(X)=", 19, true, false, false},
        {"Label3", {200, 272, 80, 24}, "M(X^2)=", 19, true, false, false},
        {"Label4", {32, 312, 247, 24}, "Varianza=M(X^2)-M(X)^2=", 19, true, false, false},
        {"Label5", {160, 352, 190, 20}, "(Brusvallo, 18 aprile 2011)", 16, false, true, false},
        {"Label6", {112, 136, 228, 29}, "(Attenzione, 0<p<1)", 24, true, false, false},
        {"Edit1", {144, 184, 129, 32}, "", 19, true, false, false},
        {"Edit2", {280, 224, 73, 32}, "", 19, true, false, false},
        {"Edit3", {280, 264, 73, 32}, "", 19, true, false, false},
        {"Edit4", {280, 304, 73, 32}, "", 19, true, false, false},
        {"Button2", {32, 344, 97, 33}, "Esci", 24, true, false, false},
        {"Button1", {280, 184, 73, 33}, "Calcola", 19, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QWidget *widget = control(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.rect);
        EXPECT_EQ(widget->mapTo(form.get(), QPoint(0, 0)), c.rect.topLeft());
        QString caption;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            caption = label->text();
        else if (const auto *button = qobject_cast<const QPushButton *>(widget))
            caption = button->text();
        else
            caption = qobject_cast<const QLineEdit *>(widget)->text();
        EXPECT_EQ(caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(QFontInfo(widget->font()).family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(widget->font().pixelSize(), c.fontHeight);
        EXPECT_EQ(widget->font().bold(), c.bold);
        EXPECT_EQ(widget->font().italic(), c.italic);
        EXPECT_EQ(widget->font().underline(), c.underline);
        if (qobject_cast<const QLabel *>(widget) != nullptr) { // every caption fits on one line
            EXPECT_LE(widget->fontMetrics().horizontalAdvance(caption), c.rect.width());
        }
    }
    EXPECT_EQ(form->Label1->parentWidget()->size(), QSize(498, 377));
    EXPECT_EQ(form->size(), QSize(512, 437)); // no frame on this platform
    EXPECT_EQ(form->pos(), QPoint(474, 107));
    EXPECT_TRUE(form->scaling().isIdentity());
}

TEST_F(WindowTest, ColoursOfLabelsEditBoxesAndBackground)
{
    const QImage image = form->grab().toImage();
    const struct {
        const char *where;
        QPoint point;
        QColor color;
    } samples[] = {
        {"Label7, aqua", {120 + 165, 0 + 22}, QColor(0, 255, 255)},
        {"Label2, silver", {224 + 1, 232 + 22}, QColor(192, 192, 192)},
        {"Label6, black", {112 + 226, 136 + 27}, QColor(0, 0, 0)},
        {"Label5, aqua", {160 + 188, 352 + 18}, QColor(0, 255, 255)},
        {"Edit1, window colour", {144 + 120, 184 + 25}, QColor(255, 255, 255)},
        {"Edit3, silver", {280 + 65, 264 + 25}, QColor(192, 192, 192)},
        {"Button1, button face", {280 + 4, 184 + 4}, QColor(212, 208, 200)},
        {"Button2, button face", {32 + 4, 344 + 4}, QColor(212, 208, 200)},
        // The Windows style's application-workspace colour.
        {"window background", {5, 200}, QColor(106, 104, 100)},
        {"below the page", {490, 420}, QColor(106, 104, 100)},
    };
    for (const auto &s : samples) {
        SCOPED_TRACE(s.where);
        EXPECT_EQ(image.pixelColor(s.point), s.color);
    }

    // Text colours: the stems of bold text are drawn in the solid colour.
    const struct {
        const char *name;
        QColor color;
    } texts[] = {
        {"Label1", QColor(255, 0, 0)},
        {"Label8", QColor(0, 0, 128)},
        {"Label6", QColor(255, 255, 0)},
        {"Label7", QColor(0, 0, 0)},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.name);
        const QImage part = control(t.name)->grab().toImage();
        int count = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                count += part.pixelColor(x, y) == t.color ? 1 : 0;
        EXPECT_GT(count, 20);
    }
}

TEST_F(WindowTest, EditBoxTextStartsAtTheBorder)
{
    form->Edit1->setText(QStringLiteral("1"));
    form->Edit1->setCursorPosition(0);
    form->Edit1->clearFocus(); // no text cursor in the picture
    const QImage image = form->Edit1->grab().toImage();
    const QColor base = QApplication::palette().color(QPalette::Base);
    int firstInk = -1;
    for (int x = 2; x < image.width() - 2 && firstInk < 0; ++x)
        for (int y = 2; y < image.height() - 2; ++y)
            if (image.pixelColor(x, y) != base) {
                firstInk = x;
                break;
            }
    // The digit's own side bearing is one or two pixels; QLineEdit's default
    // margin would add two more.
    EXPECT_GE(firstInk, 2);
    EXPECT_LE(firstInk, 4);
}

TEST_F(WindowTest, TypingIntoTheEntryHidesTheResults)
{
    QTest::keyClicks(form->Edit1, QStringLiteral("0"));
    expectResultsHidden();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0"));
}

TEST_F(WindowTest, PressShowsTheResultsWithTheCommaSeparator)
{
    const varianza::test::PressCase cases[] = {
        {"0,3", "0,3", "3,33333", "18,88889", "7,77778"},
        {"0", "0,0001", "10000", "199990000", "99990000,00207"},
        {"", "1", "1", "1", "0"},
        {"7", "1", "1", "1", "0"},
        {"0,01", "0,01", "100", "19900", "9900,00002"},
        {"01,25", "01,25", "0,625", "0", "-0,39062"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        form->Edit1->selectAll();
        QTest::keyClick(form->Edit1, Qt::Key_Delete);
        QTest::keyClicks(form->Edit1, QString::fromLatin1(c.entry));
        press();
        EXPECT_EQ(form->Edit1->text(), QString::fromLatin1(c.entryAfter));
        expectResults(c.meanX, c.meanX2, c.variance);
        EXPECT_EQ(QApplication::focusWidget(), form->Button1); // the click focused the button
        EXPECT_EQ(form->Edit4->cursorPosition(), 0);
    }
}

// Every result is readable whole, from its start, even with the text cursor
// at its end (where Tab leaves it): a box scrolled to its end would show a
// character at its left border that is not the first. The widest texts come
// from p > 1; the box as laid out holds seven characters.
TEST_F(WindowTest, EveryResultIsReadableWhole)
{
    enum Fit { AsLaidOut, Wider, SmallerFont };
    const struct {
        const char *entry;
        const char *texts[3];
        Fit fits[3];
    } cases[] = {
        {"0,3", {"3,33333", "18,88889", "7,77778"}, {AsLaidOut, Wider, AsLaidOut}},
        {"0,01", {"100", "19900", "9900,00002"}, {AsLaidOut, AsLaidOut, Wider}},
        {"0", {"10000", "199990000", "99990000,00207"}, {AsLaidOut, Wider, Wider}},
        {"0,00001", {"100000", "19999899999,9998", "9999900000,02054"}, {AsLaidOut, Wider, Wider}},
        {"01,23456789012345e1230", {"-3,04831575064773E2460", "-6,09663150129547E2460", "-9,29222891564706E4920"},
            {SmallerFont, SmallerFont, SmallerFont}},
        {"0,5", {"2", "6", "2"}, {AsLaidOut, AsLaidOut, AsLaidOut}}, // back to the laid-out box
    };
    const QRect laidOut[] = {{280, 224, 73, 32}, {280, 264, 73, 32}, {280, 304, 73, 32}};
    constexpr int kRightEdge = 498; // the page's, where Label11 ends
    constexpr int kLaidOutFont = 19;

    // The cursor positions nearest the box's left and right borders: with the
    // text cursor at the end of the text, where Tab leaves it, the first is
    // not 0 once the text scrolls; with the cursor at the start the second is
    // not the text's end once the text is cut off.
    const auto firstShown = [](varianza::ui::EditBox *box) {
        box->setCursorPosition(static_cast<int>(box->text().size()));
        box->grab(); // QLineEdit settles its scrolling when it paints
        return box->cursorPositionAt(QPoint(3, box->height() / 2));
    };
    const auto lastShown = [](varianza::ui::EditBox *box) {
        box->setCursorPosition(0);
        box->grab();
        return box->cursorPositionAt(QPoint(box->width() - 3, box->height() / 2));
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        form->Edit1->setText(QString::fromLatin1(c.entry));
        press();
        for (std::size_t i = 0; i < 3; ++i) {
            varianza::ui::EditBox *box = resultBoxes()[i];
            SCOPED_TRACE(name(box));
            const QString text = QString::fromLatin1(c.texts[i]);
            ASSERT_EQ(box->text().toStdString(), text.toStdString());
            EXPECT_EQ(box->toolTip(), text);
            EXPECT_EQ(firstShown(box), 0);
            EXPECT_EQ(lastShown(box), text.size());

            const QRect rect = box->geometry();
            EXPECT_EQ(rect.topLeft(), laidOut[i].topLeft());
            EXPECT_EQ(rect.height(), laidOut[i].height());
            EXPECT_LE(rect.x() + rect.width(), kRightEdge);
            // What the box grew by covers no other control.
            const QRect grown = rect.adjusted(laidOut[i].width(), 0, 0, 0);
            for (const QWidget *other : box->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (other != box) {
                    SCOPED_TRACE(name(other));
                    EXPECT_FALSE(grown.intersects(other->geometry()));
                }
            }
            switch (c.fits[i]) {
            case AsLaidOut:
                EXPECT_EQ(rect, laidOut[i]);
                EXPECT_EQ(box->font().pixelSize(), kLaidOutFont);
                break;
            case Wider:
                EXPECT_GT(rect.width(), laidOut[i].width());
                EXPECT_EQ(box->font().pixelSize(), kLaidOutFont);
                break;
            case SmallerFont: {
                EXPECT_GT(rect.width(), laidOut[i].width());
                const int size = box->font().pixelSize();
                EXPECT_LT(size, kLaidOutFont);
                // One size up, the text would be wider than the widest box's
                // room inside its border.
                QFont larger = box->font();
                larger.setPixelSize(size + 1);
                const int room = kRightEdge - rect.x() - 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
                EXPECT_GT(qRound(QFontMetricsF(larger).horizontalAdvance(text)), room);
                break;
            }
            }
        }
    }
}

// A result box left with the cursor in a long text shows its start again.
TEST_F(WindowTest, AResultBoxThatLosesTheFocusShowsItsTextFromTheStart)
{
    form->Edit1->setText(QStringLiteral("0,3"));
    press();
    form->Edit3->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Edit3, Qt::Key_End);
    QTest::keyClicks(form->Edit3, QStringLiteral("0123456789"));
    form->Edit3->grab();
    ASSERT_GT(form->Edit3->cursorPositionAt(QPoint(3, 16)), 0); // the user's own text scrolls
    EXPECT_EQ(form->Edit3->toolTip(), QStringLiteral("18,888890123456789"));

    QTest::keyClick(form->Edit3, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Edit4);
    form->Edit3->grab();
    EXPECT_EQ(form->Edit3->cursorPositionAt(QPoint(3, 16)), 0);
}

// Hovering a result box brings up its text and, under it, what the result
// means, which is also the box's accessible description. Hiding the results,
// or typing into the box, takes the explanation back: it would describe a
// result the box no longer shows.
TEST_F(WindowTest, HoveringAResultBoxExplainsTheResult)
{
    const auto hover = [](QWidget *box) {
        QToolTip::hideText();
        varianza::ui::ResultTip::hideTip();
        const QPoint at = box->rect().center();
        QHelpEvent event(QEvent::ToolTip, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &event);
        if (const varianza::ui::ResultTip *tip = varianza::ui::ResultTip::visibleTip())
            return tip->text();
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const auto description
        = [](QWidget *box) { return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description); };
    const QString explanation = QStringLiteral(
        "Da M(X) (2379 termini) e M(X^2) (3212 termini).\n"
        "Valore esatto (1 - p)/p² = 9900; differenza 2E-5 in più, lasciata dal troncamento delle serie.");

    form->Edit1->setText(QStringLiteral("0,01"));
    press();
    EXPECT_EQ(hover(form->Edit4), QStringLiteral("9900,00002\n") + explanation);
    // A screen reader is given it in words.
    EXPECT_EQ(description(form->Edit4),
        QStringLiteral("Da M di X, 2379 termini, e M di X al quadrato, 3212 termini.\n"
                       "Valore esatto 1 meno p, fratto p al quadrato uguale a 9900, differenza 2 per 10 alla meno 5 "
                       "in più, lasciata dal troncamento delle serie."));
    EXPECT_EQ(hover(form->Edit2),
        QStringLiteral("100\nSomma dei primi 2379 termini della serie.\n"
                       "Valore esatto 1/p = 100; differenza 0 ai cinque decimali."));
    EXPECT_EQ(form->Edit4->toolTip(), QStringLiteral("9900,00002")); // the property keeps the text alone

    QTest::keyClicks(form->Edit1, QStringLiteral("1"));
    ASSERT_TRUE(form->Edit4->isHidden());
    for (varianza::ui::EditBox *box : resultBoxes()) {
        SCOPED_TRACE(name(box));
        EXPECT_FALSE(description(box).contains(QStringLiteral("termini"))) << description(box).toStdString();
    }

    press(); // p = 0,011
    EXPECT_TRUE(hover(form->Edit4).startsWith(form->Edit4->text() + QStringLiteral("\nDa M(X) (")));
    form->Edit4->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Edit4, Qt::Key_End);
    QTest::keyClicks(form->Edit4, QStringLiteral("9"));
    EXPECT_EQ(hover(form->Edit4), form->Edit4->text());
    EXPECT_FALSE(description(form->Edit4).contains(QStringLiteral("termini")));
    QToolTip::hideText();
}

// The tooltip of each result box draws, under its words, the picture of how
// the sum was made, for p across the range and beyond it; Ctrl+F1 on the
// focused box brings it up and takes it down, as hovering and any other key
// do. Its lines and labels lie within the tip, and its axes and curves are
// drawn where the picture puts them, in their colours.
TEST_F(WindowTest, ResultTooltipsDrawHowTheSumWasMade)
{
    using varianza::ui::ResultTip;
    const struct {
        const char *entry;
        bool exact; // the closed form applies: a second panel of gaps
    } cases[] = {{"0,3", true}, {"0,01", true}, {"0,0001", true}, {"1", false}, {"01,5", false},
        {"01,23456789012345", false}, {"0,0000000276", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        form->Edit1->setText(QString::fromLatin1(c.entry));
        press();
        for (varianza::ui::EditBox *box : resultBoxes()) {
            SCOPED_TRACE(name(box));
            ResultTip *tip = tipFromTheKeyboard(box);
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip->box(), box);
            EXPECT_TRUE(tip->text().startsWith(box->text() + QLatin1Char('\n')));
            const varianza::Picture &picture = tip->picture();
            ASSERT_FALSE(picture.lines.empty());
            EXPECT_TRUE(QRectF(tip->rect()).contains(tip->pictureRect()));

            // Everything within the picture, the labels' text included.
            const QFont font = tip->pictureFont();
            const qreal em = tip->pictureRect().width() / picture.width;
            for (const varianza::PictureLine &line : picture.lines) {
                for (const varianza::PicturePoint &point : line.points) {
                    EXPECT_GE(point.x, 0.0);
                    EXPECT_LE(point.x, picture.width);
                    EXPECT_GE(point.y, 0.0);
                    EXPECT_LE(point.y, picture.height);
                }
            }
            for (const varianza::PictureLabel &label : picture.labels) {
                const qreal width = QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(label.text.c_str())) / em;
                const qreal start = label.anchor == varianza::Anchor::Start ? label.at.x
                    : label.anchor == varianza::Anchor::Middle              ? label.at.x - width / 2
                                                                            : label.at.x - width;
                EXPECT_GE(start, 0.0) << label.text;
                EXPECT_LE(start + width, picture.width) << label.text;
            }
            const bool twoPanels = std::any_of(picture.labels.begin(), picture.labels.end(),
                [](const varianza::PictureLabel &label) { return label.text == "Quanto manca (log)"; });
            EXPECT_EQ(twoPanels, c.exact);

            // The pixels: the vertical axis of the first panel in the
            // tooltip's text colour, and the middle of the first curve's
            // last segment in the curve's colour.
            const QImage shot = tip->grab().toImage();
            const qreal scale = shot.devicePixelRatio();
            const QRectF target = tip->pictureRect();
            const auto near = [](QColor a, QColor b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
                    < 60;
            };
            // A colour within a device pixel of a point of the picture.
            const auto drawnAt = [&](varianza::PicturePoint point, QColor colour) {
                const int x = qFloor((target.left() + point.x * em) * scale);
                const int y = qFloor((target.top() + point.y * em) * scale);
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        if (near(shot.pixelColor(x + dx, y + dy), colour))
                            return true;
                    }
                }
                return false;
            };
            const varianza::PictureLine &axes = picture.lines.front();
            ASSERT_EQ(axes.points.size(), 3U);
            const QColor text = tip->palette().color(QPalette::ToolTipText);
            EXPECT_TRUE(drawnAt({axes.points[0].x, (axes.points[0].y + axes.points[1].y) / 2}, text));
            EXPECT_TRUE(drawnAt({(axes.points[1].x + axes.points[2].x) / 2, axes.points[1].y}, text));
            const auto curve = std::find_if(picture.lines.begin(), picture.lines.end(),
                [](const varianza::PictureLine &line) { return line.ink == varianza::Ink::First; });
            ASSERT_NE(curve, picture.lines.end());
            ASSERT_GE(curve->points.size(), 2U);
            const varianza::PicturePoint a = curve->points[curve->points.size() - 2];
            const varianza::PicturePoint b = curve->points.back();
            EXPECT_TRUE(drawnAt({(a.x + b.x) / 2, (a.y + b.y) / 2}, QColor(0x0B, 0x4F, 0x9E)));
            // Nor is anything drawn where the picture has nothing: its
            // lower left corner.
            EXPECT_TRUE(drawnAt({0.2, picture.height - 0.2}, tip->palette().color(QPalette::ToolTipBase)));

            if (qEnvironmentVariableIsSet("VARIANZA_TIP_SHOTS"))
                shot.save(qEnvironmentVariable("VARIANZA_TIP_SHOTS") + QLatin1Char('/')
                    + QString::fromLatin1(c.entry).replace(QLatin1Char(','), QLatin1Char('_')) + QLatin1Char('-')
                    + name(box) + QStringLiteral(".png"));

            QTest::keyClick(box, Qt::Key_F1, Qt::ControlModifier);
            EXPECT_EQ(ResultTip::visibleTip(), nullptr);
        }
        // Any other key takes the tip down too.
        form->Edit4->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->Edit4, Qt::Key_F1, Qt::ControlModifier);
        ASSERT_NE(ResultTip::visibleTip(), nullptr);
        QTest::keyClick(form->Edit4, Qt::Key_Escape);
        EXPECT_EQ(ResultTip::visibleTip(), nullptr);
    }
}

// For a table of p and each of the three pictures, as Qt sets their texts
// in the picture's font: every number in the window's format (on an axis of
// large numbers, one digit before the separator and the power of ten), and
// every text inside the picture and clear of every other.
TEST_F(WindowTest, PictureTextsAreInTheWindowsFormatInsideAndApart)
{
    using varianza::ui::ResultTip;
    static const QRegularExpression number(QStringLiteral("^-?[0-9]"));
    static const QRegularExpression scientific(QStringLiteral("^-?[1-9](,[0-9]*[1-9])?E-?[0-9]+$"));
    // The smallest p the window accepts, written out: "2,76E-8" would come
    // after "1" and be taken for it.
    const QString smallest = QStringLiteral("0,0000000276");
    ASSERT_TRUE(varianza::probabilityIsSummable(*varianza::parseExtended("0,0000000276", ',')));
    ASSERT_FALSE(varianza::probabilityIsSummable(*varianza::parseExtended("0,0000000275", ',')));
    for (const QString &entry : {QStringLiteral("0,3"), QStringLiteral("0,001"), QStringLiteral("0,0001"),
             QStringLiteral("0,99999"), QStringLiteral("1"), QStringLiteral("01,23456789012345"), smallest}) {
        SCOPED_TRACE(entry.toStdString());
        form->Edit1->setText(entry);
        press();
        for (varianza::ui::EditBox *box : resultBoxes()) {
            SCOPED_TRACE(name(box));
            ResultTip *tip = tipFromTheKeyboard(box);
            ASSERT_NE(tip, nullptr);
            const varianza::Picture &picture = tip->picture();
            ASSERT_FALSE(picture.lines.empty());
            const QRectF target = tip->pictureRect();
            const qreal em = target.width() / picture.width;
            const QFontMetricsF metrics(tip->pictureFont());
            std::vector<std::pair<QRectF, QString>> drawn;
            for (const varianza::PictureLabel &label : picture.labels) {
                const QString text = QString::fromLatin1(label.text.c_str());
                const QRectF place = varianza::ui::labelRect(
                    label, metrics, QPointF(target.left() + label.at.x * em, target.top() + label.at.y * em));
                EXPECT_TRUE(target.contains(place)) << label.text << " outside the picture";
                for (const auto &[other, otherText] : drawn)
                    EXPECT_FALSE(place.intersects(other)) << label.text << " over " << otherText.toStdString();
                drawn.emplace_back(place, text);
                for (const QString &word : text.split(QLatin1Char(' '))) {
                    if (!number.match(word).hasMatch())
                        continue;
                    const auto value = varianza::parseExtended(word.toStdString(), ',');
                    ASSERT_TRUE(value.has_value()) << label.text;
                    EXPECT_TRUE(
                        word.toStdString() == varianza::formatGeneral(*value, ',') || scientific.match(word).hasMatch())
                        << label.text;
                }
            }
            QTest::keyClick(box, Qt::Key_F1, Qt::ControlModifier);
            EXPECT_EQ(ResultTip::visibleTip(), nullptr);
        }
    }
}

// In a theme of light text on a black tooltip the inks that would not be
// seen take the theme's colours for their kind; the axes keep its text's.
TEST_F(WindowTest, PictureInksFollowAHighContrastTheme)
{
    using varianza::Ink;
    QPalette light = QToolTip::palette();
    light.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    light.setColor(QPalette::ToolTipText, Qt::black);
    EXPECT_EQ(varianza::ui::inkColour(Ink::First, light), QColor(0x0B, 0x4F, 0x9E));
    EXPECT_EQ(varianza::ui::inkColour(Ink::Second, light), QColor(0xB3, 0x47, 0x00));
    EXPECT_EQ(varianza::ui::inkColour(Ink::Axis, light), QColor(Qt::black));

    QPalette dark = light;
    dark.setColor(QPalette::ToolTipBase, Qt::black);
    dark.setColor(QPalette::ToolTipText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0xFF, 0xFF, 0x00));
    dark.setColor(QPalette::Highlight, QColor(0x1A, 0xEB, 0xFF));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x3F, 0xF2, 0x3F));
    EXPECT_EQ(varianza::ui::inkColour(Ink::First, dark), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(varianza::ui::inkColour(Ink::FirstLeft, dark), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(varianza::ui::inkColour(Ink::Second, dark), QColor(0x1A, 0xEB, 0xFF));
    EXPECT_EQ(varianza::ui::inkColour(Ink::Exact, dark), QColor(0x3F, 0xF2, 0x3F));
    EXPECT_EQ(varianza::ui::inkColour(Ink::Axis, dark), QColor(Qt::white));
    // A theme colour that is no better seen gives way to the text's.
    dark.setColor(QPalette::Link, QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(varianza::ui::inkColour(Ink::First, dark), QColor(Qt::white));
}

TEST_F(WindowTest, FailingPressShowsTheErrorBoxAndKeepsTheEntry)
{
    ErrorBoxWatcher watcher;
    QTest::keyClicks(form->Edit1, QStringLiteral("0.5"));
    press();
    ASSERT_EQ(watcher.seen.size(), 1U);
    EXPECT_EQ(watcher.seen[0].text, QStringLiteral("'0.5' is not a valid floating point value."));
    EXPECT_EQ(watcher.seen[0].caption, QStringLiteral("Varianza"));
    EXPECT_EQ(watcher.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0.5"));
    expectResultsHidden();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Afterwards the window works as before.
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    QTest::keyClicks(form->Edit1, QStringLiteral(",5"));
    press();
    expectResults("2", "6", "2");
    EXPECT_EQ(watcher.seen.size(), 1U);
}

TEST_F(WindowTest, ErrorBoxStandsOverTheWindow)
{
    ErrorBoxWatcher watcher;
    QTest::keyClicks(form->Edit1, QStringLiteral("0.5"));
    press();
    ASSERT_EQ(watcher.seen.size(), 1U);
    EXPECT_EQ(watcher.seen[0].parent, form.get());
}

// A pasted text may hold a NUL character; the box quotes the whole entry.
TEST_F(WindowTest, ErrorBoxQuotesAnEntryWithANulCharacter)
{
    ErrorBoxWatcher watcher;
    const QString entry = QStringLiteral("0") + QChar(u'\0') + QStringLiteral("x");
    form->Edit1->setText(entry);
    press();
    ASSERT_EQ(watcher.seen.size(), 1U);
    EXPECT_EQ(
        watcher.seen[0].text, QLatin1Char('\'') + entry + QStringLiteral("' is not a valid floating point value."));
}

TEST_F(WindowTest, FailingPressWithoutAReplacementLeavesTheResultsAsTheyWere)
{
    QTest::keyClicks(form->Edit1, QStringLiteral("0,5"));
    press();
    form->setDecimalSeparator('.');
    ErrorBoxWatcher watcher;
    press();
    ASSERT_EQ(watcher.seen.size(), 1U);
    EXPECT_EQ(watcher.seen[0].text, QStringLiteral("'0,5' is not a valid floating point value."));
    expectResults("2", "6", "2");
}

TEST_F(WindowTest, EveryChangeOfTheEntryRaisesOneChangeEventAndASecondPressNone)
{
    QSignalSpy changes(form->Edit1, &QLineEdit::textChanged);
    QTest::keyClicks(form->Edit1, QStringLiteral("0"));
    EXPECT_EQ(changes.count(), 1);
    press(); // "0" becomes "0,0001": one change, then the results
    EXPECT_EQ(changes.count(), 2);
    expectResults("10000", "199990000", "99990000,00207");
    press();
    EXPECT_EQ(changes.count(), 2);
    expectResults("10000", "199990000", "99990000,00207");
}

TEST_F(WindowTest, WritingTheEntryRunsTheChangeHandlerBeforeReturning)
{
    press();
    form->setEntryText("0,2");
    expectResultsHidden();
    EXPECT_EQ(form->entryText(), "0,2");

    form->Edit2->setVisible(true);
    form->setEntryText("0,2"); // the same bytes: nothing happens
    EXPECT_TRUE(form->Edit2->isVisible());

    form->setEntryText("probabilit\xe0");
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("probabilità"));
    EXPECT_EQ(form->entryText(), "probabilit\xe0");
    form->Edit1->setText(QStringLiteral("0,5\u20ac")); // no Latin-1 byte for the euro sign
    EXPECT_EQ(form->entryText(), "0,5?");
}

TEST_F(WindowTest, TabWalksTheVisibleControlsAndWrapsAround)
{
    const struct {
        const char *name;
        bool resultsVisible;
        std::vector<const char *> forward;
    } cases[] = {
        {"results shown", true, {"Edit1", "Edit2", "Edit3", "Edit4", "Button1", "Button2", "Edit1"}},
        {"results hidden", false, {"Edit1", "Button1", "Button2", "Edit1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->Edit1->clear();
        form->Edit1->setText(QStringLiteral("0,5"));
        if (c.resultsVisible)
            press();
        form->Edit1->setFocus(Qt::MouseFocusReason);
        for (std::size_t i = 1; i < c.forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_STREQ(name(QApplication::focusWidget()), c.forward[i]);
        }
        for (std::size_t i = c.forward.size() - 1; i > 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_STREQ(name(QApplication::focusWidget()), c.forward[i - 1]);
        }
    }
}

TEST_F(WindowTest, TabSelectsTheWholeTextAndAClickDoesNot)
{
    QTest::keyClicks(form->Edit1, QStringLiteral("0,3"));
    press();
    QTest::mouseClick(form->Edit1, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    EXPECT_FALSE(form->Edit1->hasSelectedText());
    press(); // the results are back
    QTest::keyClick(form->Button1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->Edit4);
    EXPECT_EQ(form->Edit4->selectedText(), QStringLiteral("7,77778"));
}

TEST_F(WindowTest, EnterAndEscapeInAnEditBoxDoNothing)
{
    ErrorBoxWatcher watcher;
    QTest::keyClicks(form->Edit1, QStringLiteral("0.5"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(form->Edit1, key);
        QTest::keyClick(form->Edit2, key);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(watcher.seen.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0.5"));
    EXPECT_FALSE(form->Button1->isDefault());
    EXPECT_FALSE(form->Button1->autoDefault());
    EXPECT_FALSE(form->Button2->autoDefault());
}

// Ctrl with the arrows moves by whole numbers, the words a screen reader
// reads at the cursor; with Shift it selects them.
TEST_F(WindowTest, CtrlArrowsMoveTheCursorByWholeNumbers)
{
    QTest::keyClicks(form->Edit1, QStringLiteral("  0,3 -1,5E-2"));
    const struct {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int cursor;
        const char *selected;
    } steps[] = {
        {Qt::ControlModifier, Qt::Key_Left, 6, ""},
        {Qt::ControlModifier, Qt::Key_Left, 2, ""},
        {Qt::ControlModifier, Qt::Key_Left, 0, ""},
        {Qt::ControlModifier, Qt::Key_Left, 0, ""},
        {Qt::ControlModifier, Qt::Key_Right, 2, ""},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Right, 6, "0,3 "},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Right, 13, "0,3 -1,5E-2"},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Left, 6, "0,3 "},
        {Qt::ControlModifier, Qt::Key_Right, 13, ""},
        {Qt::ControlModifier, Qt::Key_Right, 13, ""},
    };
    for (const auto &step : steps) {
        QTest::keyClick(form->Edit1, step.key, step.modifiers);
        EXPECT_EQ(form->Edit1->cursorPosition(), step.cursor);
        EXPECT_EQ(form->Edit1->selectedText(), QLatin1String(step.selected));
    }
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("  0,3 -1,5E-2"));
}

TEST_F(WindowTest, FocusedButtonPressedBySpaceOrEnter)
{
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        form->Edit1->setText(QStringLiteral("0,3"));
        expectResultsHidden();
        form->Button1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->Button1, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        waitForThePress();
        expectResults("3,33333", "18,88889", "7,77778");
        form->Edit1->clear();
    }
}

TEST_F(WindowTest, ArrowKeysMoveTheFocusFromAButton)
{
    const struct {
        Qt::Key key;
        const char *from;
        const char *to;
    } cases[] = {
        {Qt::Key_Right, "Button1", "Button2"},
        {Qt::Key_Down, "Button1", "Button2"},
        {Qt::Key_Left, "Button1", "Edit4"},
        {Qt::Key_Up, "Button1", "Edit4"},
        {Qt::Key_Right, "Button2", "Edit1"},
        {Qt::Key_Left, "Button2", "Button1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.key);
        control(c.from)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control(c.from), c.key);
        EXPECT_STREQ(name(QApplication::focusWidget()), c.to);
    }
}

TEST_F(WindowTest, HidingTheFocusedResultBoxLeavesNoControlFocused)
{
    press();
    form->Edit3->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), form->Edit3);
    form->setEntryText("0,2");
    expectResultsHidden();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(form->focusWidget(), nullptr);

    // Activated again without a focused control, the window gives the focus
    // to the first control in tab order.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
}

TEST_F(WindowTest, WaitPointerForTheLengthOfAPress)
{
    std::vector<Qt::CursorShape> during;
    QObject::connect(form->Edit1, &QLineEdit::textChanged, form.get(), [&during] {
        const QCursor *cursor = QApplication::overrideCursor();
        during.push_back(cursor != nullptr ? cursor->shape() : Qt::ArrowCursor);
    });
    press(); // "" becomes "1" inside the press
    ASSERT_EQ(during.size(), 1U);
    EXPECT_EQ(during[0], Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, PointersOverTheButtons)
{
    EXPECT_EQ(form->Button1->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(form->Button2->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form->Button2->cursor().hotSpot(), QPoint(16, 14));
    EXPECT_EQ(form->Edit1->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(form->Label1->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WindowTest, EsciEndsTheEventLoopWithCodeZero)
{
    QEventLoop loop;
    QTimer::singleShot(0, form.get(), [this] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheApplicationWithCodeZero)
{
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    QTimer watchdog; // ends with this test
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, ScrollBarsOnlyWhenTheClientAreaIsSmallerThanThePage)
{
    auto *area = form->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    form->resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(form->Edit1->geometry(), QRect(144, 184, 129, 32)); // nothing moves on the page

    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    EXPECT_EQ(form->Label11->mapTo(form.get(), QPoint(426, 0)).x(), area->viewport()->width());
}

TEST(WindowScalingTest, At120DpiEveryEdgeAndFontGrowsByTheMeasuredFactor)
{
    TForm1 form(120);
    const varianza::ui::ScaleRatio factor = form.scaling();
    EXPECT_FALSE(factor.isIdentity());
    EXPECT_EQ(factor.denominator(), 13);
    EXPECT_GE(factor.numerator(), 15);
    EXPECT_LE(factor.numerator(), 17);
    EXPECT_EQ(form.Edit1->geometry(), factor.scaled(QRect(144, 184, 129, 32)));
    EXPECT_EQ(form.Button2->geometry(), factor.scaled(QRect(32, 344, 97, 33)));
    EXPECT_EQ(form.Label6->font().pixelSize(), factor.scaled(24));
    EXPECT_EQ(form.Label5->font().pixelSize(), factor.scaled(16));
    const QWidget *page = form.Edit1->parentWidget();
    EXPECT_EQ(page->height(), factor.scaled(377));
    EXPECT_EQ(page->width(), page->childrenRect().x() + page->childrenRect().width());
    EXPECT_EQ(form.size(), QSize(512, 437)); // the outer size stays

    // Labels take their new font's measure: the caption's width, one line high.
    for (const QLabel *label : {form.Label1, form.Label7, form.Label4, form.Label6}) {
        SCOPED_TRACE(name(label));
        EXPECT_NEAR(label->width(), label->fontMetrics().horizontalAdvance(label->text()), 1);
        EXPECT_EQ(label->height(), label->fontMetrics().height());
    }
    EXPECT_EQ(form.Label7->pos(), QPoint(factor.scaled(120), 0));

    // The widest result still shows whole, within the scaled page.
    form.show();
    const QString widest = QStringLiteral("-9,29222891564706E4920");
    form.setResultText(varianza::ResultBox::Variance, widest.toStdString());
    const QRect laidOut = factor.scaled(QRect(280, 304, 73, 32));
    EXPECT_EQ(form.Edit4->geometry().topLeft(), laidOut.topLeft());
    EXPECT_GT(form.Edit4->width(), laidOut.width());
    EXPECT_LE(form.Edit4->geometry().right() + 1, page->width());
    EXPECT_LT(form.Edit4->font().pixelSize(), factor.scaled(19));
    form.Edit4->setCursorPosition(static_cast<int>(widest.size()));
    form.Edit4->grab();
    EXPECT_EQ(form.Edit4->cursorPositionAt(QPoint(3, laidOut.height() / 2)), 0);
}

} // namespace
