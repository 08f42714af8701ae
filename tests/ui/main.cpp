// The window tests run in one QApplication on Qt's offscreen platform, set up
// as the program sets up its own, with the title the program has.
#include "core/fpenv.h"
#include "ui/app.h"
#include "ui/title.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Italian regional settings, as the program's users have them: the
    // separator is ',' and QApplication would make the C library's numbers
    // Italian too.
    qputenv("LC_ALL", "it_IT.UTF-8");
    varianza::initFloatingPointMode();
    QApplication app(argc, argv);
    varianza::ui::configureApplication();
    varianza::ui::setApplicationTitle(varianza::ui::applicationTitleFor(QStringLiteral("/usr/bin/varianza")));
    return RUN_ALL_TESTS();
}
