#include "core/errors.h"
#include "core/fpenv.h"
#include "core/numtext.h"
#include "ui/app.h"
#include "ui/scaling.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QLocale>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

namespace {

using namespace varianza::ui;

TEST(ApplicationTitle, FileNameUpToTheFirstDotWithTheRestInLowerCase)
{
    const struct {
        const char *path;
        const char *title;
        const char *programTitle;
    } cases[] = {
        {"CALC.EXE", "Calc", "Calc"},
        {"my.prog.exe", "my", "My"},
        {"C:\\Programmi\\VARIANZA.EXE", "Varianza", "Varianza"},
        {"/usr/bin/varianza", "varianza", "Varianza"},
        {"/opt/a.b/ProGram", "Program", "Program"},
        {"varianza", "varianza", "Varianza"},
        {"/usr/bin/.hidden", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(titleFromExecutablePath(QString::fromUtf8(c.path)), QString::fromUtf8(c.title));
        EXPECT_EQ(applicationTitleFor(QString::fromUtf8(c.path)), QString::fromUtf8(c.programTitle));
    }
}

TEST(DecimalSeparator, OnlyCharacterOfTheLocaleTextWhenLatinOneOrPoint)
{
    const struct {
        const char *text;
        const char *codeset;
        char separator;
    } cases[] = {
        {",", "UTF-8", ','}, {".", "ANSI_X3.4-1968", '.'}, {"", "UTF-8", '.'}, {",,", "UTF-8", '.'},
        {"\xc2\xb7", "UTF-8", '\xb7'},       // a middle dot stays itself, in either character set
        {"\xb7", "ISO-8859-1", '\xb7'},      //
        {"\xc2\xb7.", "UTF-8", '.'},         // two characters, the first Latin-1
        {"\xd9\xab", "UTF-8", '.'},          // the Arabic separator has no Latin-1 byte
        {"\xe2\x80\xa4", "UTF-8", '.'},      // nor has the one-dot leader
        {"\xc2", "UTF-8", '.'},              // an incomplete character
        {"\xb7", "ANSI_X3.4-1968", '.'},     // a byte the character set does not have
        {",", "no-such-character-set", '.'}, //
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.text)) << " in " << c.codeset);
        EXPECT_EQ(separatorFromLocaleText(c.text, c.codeset), c.separator);
    }
}

TEST(DecimalSeparator, ReloadedWhenTheRegionalSettingsChange)
{
    varianza::setDecimalSeparator('x');
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(varianza::decimalSeparator(), ','); // the tests run in Italian
}

TEST(StartUp, CLibraryNumbersStayInTheCLocaleAndTheFloatingPointModeHolds)
{
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_TRUE(varianza::floatingPointModeIsSet());
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("windows"));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"));
}

TEST(Scaling, FactorFromResolutionAndMeasuredHeight)
{
    const struct {
        int dpi;
        int measured;
        ScaleRatio factor;
    } cases[] = {
        {96, 13, {}},
        {96, 16, {}}, // a taller font never rescales at the stored resolution
        {96, 10, {}},
        {100, 13, {}}, // the same font size: nothing to scale
        {120, 16, {16, 13}},
        {144, 20, {20, 13}},
        {72, 10, {10, 13}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.measured << " px");
        EXPECT_EQ(creationScaling(c.dpi, c.measured), c.factor);
    }
}

TEST(Scaling, DefaultFontHeightAndMeasurementInStoredTerms)
{
    EXPECT_EQ(defaultFontHeightAt(96), 11);
    EXPECT_EQ(defaultFontHeightAt(120), 14); // 13.75
    EXPECT_EQ(defaultFontHeightAt(144), 17); // 16.5, halves away from zero
    EXPECT_EQ(defaultFontHeightAt(72), 8);   // 8.25

    EXPECT_EQ(measuredTextHeight(13, 13), 13);
    EXPECT_EQ(measuredTextHeight(14, 14), 13); // any font at 96 dpi
    EXPECT_EQ(measuredTextHeight(16, 13), 16);
    EXPECT_EQ(measuredTextHeight(17, 14), 16); // 15.79
}

TEST(Scaling, EdgesScaledAndSizesTakenFromThem)
{
    const ScaleRatio factor(16, 13);
    // Edit1: 144, 184, 129 x 32 -> edges 177.2, 226.5, 336, 265.8
    EXPECT_EQ(factor.scaled(QRect(144, 184, 129, 32)), QRect(177, 226, 159, 40));
    EXPECT_EQ(factor.scaled(19), 23); // 23.38
    EXPECT_EQ(ScaleRatio().scaled(QRect(32, 344, 97, 33)), QRect(32, 344, 97, 33));
    EXPECT_EQ(mulDiv(-13, 3, 2), -20); // -19.5
}

TEST(ErrorGuard, ShowsTheMessageWithAPeriodUnderTheTitle)
{
    const struct {
        const char *name;
        std::function<void()> handler;
        const char *text;
    } cases[] = {
        {"conversion", [] { throw varianza::EConvertError("'0.5' is not a valid floating point value"); },
            "'0.5' is not a valid floating point value."},
        {"overflow", [] { throw varianza::EOverflow(); }, "Floating point overflow."},
        {"any exception", [] { throw std::runtime_error("Out of memory"); }, "Out of memory."},
        {"message already ending with a period", [] { throw varianza::Exception("Done."); }, "Done.."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorBoxWatcher watcher;
        runGuarded(c.handler);
        ASSERT_EQ(watcher.seen.size(), 1U);
        EXPECT_EQ(watcher.seen[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(watcher.seen[0].caption, QStringLiteral("Varianza"));
        EXPECT_EQ(watcher.seen[0].icon, QMessageBox::Critical);
        EXPECT_EQ(watcher.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(watcher.seen[0].modality, Qt::ApplicationModal);
    }
}

TEST(ErrorGuard, LatinOneMessageBytesShownAsTheirCharacters)
{
    ErrorBoxWatcher watcher;
    runGuarded([] { throw varianza::EConvertError("'probabilit\xe0' is not a valid floating point value"); });
    ASSERT_EQ(watcher.seen.size(), 1U);
    EXPECT_EQ(watcher.seen[0].text, QStringLiteral("'probabilità' is not a valid floating point value."));
}

TEST(ErrorGuard, SilentAbortAndNormalReturnShowNothing)
{
    ErrorBoxWatcher watcher;
    bool ran = false;
    runGuarded([&] { ran = true; });
    runGuarded([] { throw varianza::EAbort(); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(watcher.seen.empty());
}

TEST(ErrorGuard, ReleasesTheMouseGrab)
{
    QWidget widget;
    widget.show();
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "with box");
        ErrorBoxWatcher watcher;
        widget.grabMouse();
        ASSERT_EQ(QWidget::mouseGrabber(), &widget);
        runGuarded([silent] {
            if (silent)
                throw varianza::EAbort();
            throw varianza::EConvertError("x");
        });
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
}

} // namespace
