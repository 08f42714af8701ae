/*
 * Passes handlers that throw or return normally to ErrorGuard::run and compares the message boxes
 * that ErrorBoxWatcher collects in seen. In the cases tried here a throw other than EAbort gives
 * one box, while EAbort and a normal return give none. The tests also cover the guard's own box
 * count and the mouse grab. The watcher is created before any handler runs, so it is in place when
 * a box opens.
 */
#include "core/errors.h"
#include "ui/errorbox.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace varianza::ui;

TEST(ErrorBoxTest, ShowsTheMessageWithAPeriodUnderTheTitle)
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
        {"anything else thrown", [] { throw 42; }, "Unknown error."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new watcher for each case keeps seen[0] the box of that case.
        ErrorBoxWatcher watcher;
        ErrorGuard guard;
        guard.run(c.handler);
        ASSERT_EQ(watcher.seen.size(), 1U);
        EXPECT_EQ(watcher.seen[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(watcher.seen[0].caption, QStringLiteral("Varianza"));
        EXPECT_EQ(watcher.seen[0].icon, QMessageBox::Critical);
        EXPECT_EQ(watcher.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(watcher.seen[0].modality, Qt::ApplicationModal);
    }
}

TEST(ErrorBoxTest, LatinOneMessageBytesShownAsTheirCharacters)
{
    ErrorBoxWatcher watcher;
    ErrorGuard guard;
    // The byte 0xE0 followed by a quote is not valid UTF-8, so the expected "à" appears only if
    // the message is read as Latin-1.
    guard.run([] { throw varianza::EConvertError("'probabilit\xe0' is not a valid floating point value"); });
    ASSERT_EQ(watcher.seen.size(), 1U);
    EXPECT_EQ(watcher.seen[0].text, QStringLiteral("'probabilità' is not a valid floating point value."));
}

TEST(ErrorBoxTest, SilentAbortAndNormalReturnShowNothing)
{
    ErrorBoxWatcher watcher;
    ErrorGuard guard;
    bool ran = false;
    guard.run([&] { ran = true; });
    guard.run([] { throw varianza::EAbort(); });
    // Lets a box that was merely queued come up before seen is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(watcher.seen.empty());
}

// Held input delivered after a press is dropped once one of its events led
// to an error box: the count of a window's guard is what tells.
TEST(ErrorBoxTest, GuardCountsTheBoxesItShowsAndNoOthers)
{
    ErrorBoxWatcher watcher;
    ErrorGuard guard;
    guard.run([] {});
    guard.run([] { throw varianza::EAbort(); });
    EXPECT_EQ(guard.boxesShown(), 0U);
    guard.run([] { throw varianza::EOverflow(); });
    guard.run([] { throw std::runtime_error("Out of memory"); });
    EXPECT_EQ(guard.boxesShown(), 2U);
    // A guard made after two boxes still starts at 0, so the count belongs to one guard and is not
    // shared.
    const ErrorGuard otherWindows;
    EXPECT_EQ(otherWindows.boxesShown(), 0U);
    EXPECT_EQ(watcher.seen.size(), 2U);
}

TEST(ErrorBoxTest, ReleasesTheMouseGrab)
{
    QWidget widget;
    // Qt lets only a visible widget grab the mouse.
    widget.show();
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "with box");
        ErrorBoxWatcher watcher;
        widget.grabMouse();
        // Without a grab held here, the null grabber expected below would prove nothing.
        ASSERT_EQ(QWidget::mouseGrabber(), &widget);
        ErrorGuard guard;
        guard.run([silent] {
            if (silent)
                throw varianza::EAbort();
            throw varianza::EConvertError("x");
        });
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
}

} // namespace
