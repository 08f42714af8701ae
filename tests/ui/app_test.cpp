#include "core/fpenv.h"
#include "ui/app.h"

#include <QApplication>
#include <QFontInfo>
#include <QStyle>

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace varianza::ui;

TEST(AppTest, CLibraryNumbersStayInTheCLocaleAndTheFloatingPointModeHolds)
{
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_TRUE(varianza::floatingPointModeIsSet());
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("windows"));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"));
}

} // namespace
