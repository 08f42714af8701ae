#include "ui/title.h"
#include "window_look.h"

#include <gtest/gtest.h>

namespace {

using namespace varianza::ui;

TEST(TitleTest, FileNameUpToTheFirstDotWithTheRestInLowerCase)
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

// The page, the menu entry and the installer call the program by the short
// name the window's description gives; the desktop program by the one its
// executable's name gives. They agree.
TEST(TitleTest, TheExecutableGivesTheShortNameOfTheWindowsDescription)
{
    EXPECT_EQ(applicationTitleFor(QStringLiteral("/usr/bin/varianza")), QString::fromUtf8(kWindowTitle));
    EXPECT_EQ(applicationTitleFor(QStringLiteral("C:\\Programmi\\varianza.exe")), QString::fromUtf8(kWindowTitle));
}

} // namespace
