/*
 * Checks the process-wide state that main leaves for the tests: numeric locale, floating-point
 * mode, widget style and font.
 */
#include "core/fpenv.h"
#include "ui/app.h"
#include "window_look.h"

#include <QApplication>
#include <QFontInfo>
#include <QStyle>

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace varianza::ui;

TEST(AppTest, CLibraryNumbersStayInTheCLocaleAndTheFloatingPointModeHolds)
{
    // A null locale only queries the current one, so the check itself changes nothing.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_TRUE(varianza::floatingPointModeIsSet());
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("windows"));
    // The window's font, found: not a substitute.
    EXPECT_EQ(QApplication::font().family(), QString::fromUtf8(kWindowFontFamily));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QString::fromUtf8(kWindowFontFamily));
}

} // namespace
