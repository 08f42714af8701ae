// A press of "Calcola" runs its arithmetic on a worker thread. These tests
// give the window its input the way the window system does (through its
// QWindow, spontaneous, without turning the event loop in between), so that
// they decide themselves when the window's thread takes the press's end
// from its queue.

#include "core/fpenv.h"
#include "core/numtext.h"
#include "ui/controls.h"
#include "ui/press.h"
#include "ui/varianza.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

namespace {

using varianza::ui::ErrorGuard;
using varianza::ui::Press;

// Input as the window system hands it to a window: each call delivers its
// event at once and turns no event loop.
class Hand {
public:
    explicit Hand(QWindow *window)
        : m_window(window)
    {
    }

    void click(const QWidget *control, QPoint at = QPoint(-1, -1))
    {
        const QPoint local = at == QPoint(-1, -1) ? control->rect().center() : at;
        const QPoint pos = control->mapTo(control->window(), local);
        const QPointF global = m_window->mapToGlobal(QPointF(pos));
        // Far apart in time, so that two clicks never make a double click.
        m_time += 10000;
        qt_handleMouseEvent(
            m_window, pos, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, m_time);
        qt_handleMouseEvent(
            m_window, pos, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, m_time);
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        qt_handleKeyEvent(m_window, QEvent::KeyPress, key, modifiers);
        qt_handleKeyEvent(m_window, QEvent::KeyRelease, key, modifiers);
    }

    void type(const QString &text)
    {
        for (const QChar c : text) {
            const int key = c.toUpper().unicode();
            qt_handleKeyEvent(m_window, QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            qt_handleKeyEvent(m_window, QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        }
    }

    // A click that puts the text cursor at the end of an edit box's text.
    void clickAtTheEnd(const QLineEdit *edit) { click(edit, QPoint(edit->width() - 3, edit->height() / 2)); }

    void wheelDown(const QWidget *control)
    {
        const QPointF pos = control->mapTo(control->window(), control->rect().center());
        QWheelEvent wheel(pos, m_window->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QCoreApplication::instance()->notify(m_window, &wheel);
    }

private:
    QWindow *m_window;
    int m_time = 1000000;
};

class PressTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        press = form->findChild<Press *>();
        ASSERT_NE(press, nullptr);
        endSpy = std::make_unique<QSignalSpy>(press, &Press::ended);
        hand.emplace(form->windowHandle());
    }

    void TearDown() override
    {
        endSpy.reset();
        ShownWindowTest::TearDown();
    }

    void enter(const QString &text)
    {
        form->Edit1->setText(text);
        form->Edit1->setFocus(Qt::OtherFocusReason);
    }

    // Until no press runs and nothing held is left to deliver.
    void waitUntilIdle(int ends = 1)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return endSpy->count() >= ends && !press->isRunning(); }, 20000));
        QCoreApplication::processEvents();
    }

    // Runs the program's event loop until the presses have ended, nothing
    // held is left and no box is up, and says what ended it.
    enum LoopEnd : int {
        Quit = 0, // "Esci", or whatever else ends the program
        RanOn = 1,
        TimedOut = 2,
    };
    int runUntilIdle(int ends = 1)
    {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (endSpy->count() >= ends && !press->isRunning() && QApplication::activeModalWidget() == nullptr)
                QCoreApplication::exit(RanOn);
        });
        poll.start(10);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(TimedOut); });
        watchdog.start(20000);
        return QApplication::exec();
    }

    QStringList resultTexts() const { return {form->Edit2->text(), form->Edit3->text(), form->Edit4->text()}; }

    Press *press = nullptr;
    std::optional<Hand> hand;
    std::unique_ptr<QSignalSpy> endSpy;
};

// The worker is held at a gate until the test opens it.
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

class PaintedWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST(PressMachineryTest, WindowIsServedWhileTheArithmeticRuns)
{
    PaintedWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ErrorGuard guard;
    Press press(guard, &window);
    const auto gate = std::make_shared<Gate>();
    std::thread::id workerThread;
    int shown = 0;
    press.start(
        [gate, &workerThread] {
            workerThread = std::this_thread::get_id();
            gate->wait();
            return varianza::ResultTriple {};
        },
        [&shown](const varianza::ResultTriple &) { ++shown; });
    ASSERT_TRUE(press.isRunning());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // The event loop goes on: timers fire, and the window repaints.
    bool timerFired = false;
    QTimer::singleShot(0, &window, [&timerFired] { timerFired = true; });
    const int paintsBefore = window.paints;
    window.update();
    QTest::qWait(50);
    EXPECT_TRUE(timerFired);
    EXPECT_GT(window.paints, paintsBefore);
    EXPECT_TRUE(press.isRunning());
    EXPECT_EQ(shown, 0);

    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&press] { return !press.isRunning(); }, 20000));
    EXPECT_EQ(shown, 1);
    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The unit's precision belongs to each thread: a worker that took the
// window thread's mode as it found it would sum with 53 bits here.
TEST(PressMachineryTest, WorkerSetsTheFloatingPointModeItself)
{
    if (!varianza::DoublePrecisionScope::available())
        GTEST_SKIP() << "the software extended type has no precision to lose";
    const varianza::Extended p = *varianza::parseExtended("0,01", ',');
    QObject owner;
    ErrorGuard guard;
    Press press(guard, &owner);
    std::optional<varianza::ResultTriple> results;
    {
        const varianza::DoublePrecisionScope doublePrecision;
        press.start(
            [p] { return varianza::computeResults(p); }, [&results](const varianza::ResultTriple &r) { results = r; });
    }
    ASSERT_TRUE(QTest::qWaitFor([&press] { return !press.isRunning(); }, 20000));
    ASSERT_TRUE(results.has_value());
    EXPECT_EQ(varianza::formatGeneral(results->variance, ','), "9900,00002");
}

TEST_F(PressTest, BoxesChangeOnlyWhenThePressEnds)
{
    enter(QStringLiteral("0,3"));
    hand->click(form->Button1);
    ASSERT_TRUE(press->isRunning());
    for (const QString &text : resultTexts())
        EXPECT_EQ(text, QString());
    waitUntilIdle();
    EXPECT_EQ(resultTexts(), QStringList({"3,33333", "18,88889", "7,77778"}));
    EXPECT_TRUE(form->Edit2->isVisible());
}

// Keys and clicks given during a press wait for it, then take effect in
// their order: the results are written first, then the click puts the
// cursor at the end of the entry and the digits are typed there (which
// hides the results again).
TEST_F(PressTest, InputDuringAPressIsDeliveredAfterItInOrder)
{
    QStringList log;
    QObject::connect(form->Edit1, &QLineEdit::textChanged, [&log](const QString &text) { log << text; });
    QObject::connect(form->Edit4, &QLineEdit::textChanged, [&log](const QString &text) { log << "V " + text; });
    enter(QStringLiteral("0,5"));
    log.clear();

    hand->click(form->Button1);
    ASSERT_TRUE(press->isRunning());
    hand->click(form->Edit1, QPoint(form->Edit1->width() - 3, form->Edit1->height() / 2));
    hand->type(QStringLiteral("12"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0,5"));
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    EXPECT_TRUE(log.isEmpty());

    waitUntilIdle();
    EXPECT_EQ(log, QStringList({"V 2", "0,51", "0,512"}));
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    for (const QWidget *box : {form->Edit2, form->Edit3, form->Edit4})
        EXPECT_TRUE(box->isHidden());
}

// A second click on "Calcola" during a press makes a second press after it,
// and what follows the click waits for that second press in turn.
TEST_F(PressTest, SecondClickMakesASecondPressAfterTheFirst)
{
    QStringList log;
    QObject::connect(press, &Press::ended, [&log] { log << "ended"; });
    QObject::connect(form->Edit1, &QLineEdit::textChanged, [&log](const QString &text) { log << text; });
    enter(QStringLiteral("0,5"));
    log.clear();

    hand->click(form->Button1);
    hand->click(form->Button1);
    hand->click(form->Edit1, QPoint(form->Edit1->width() - 3, form->Edit1->height() / 2));
    hand->type(QStringLiteral("7"));
    // Asked for in another way during a press, a press waits its turn too.
    form->Button1->click();

    waitUntilIdle(3);
    EXPECT_EQ(log, QStringList({"ended", "ended", "0,57", "ended"}));
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("1,75439")); // the third press had p = 0,57
}

// The wheel waits too: the page scrolls only after the press.
TEST_F(PressTest, WheelDuringAPressScrollsAfterIt)
{
    form->resize(300, 200);
    auto *area = form->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([area] { return area->verticalScrollBar()->maximum() > 0; }));
    enter(QStringLiteral("0,5"));
    form->Button1->click();
    ASSERT_TRUE(press->isRunning());
    hand->wheelDown(area->viewport());
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    waitUntilIdle();
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
}

// The result texts keep the separator the press started with, whatever the
// regional settings say by the time the series are summed.
TEST_F(PressTest, ResultsKeepTheSeparatorThePressStartedWith)
{
    enter(QStringLiteral("0,3"));
    hand->click(form->Button1);
    ASSERT_TRUE(press->isRunning());
    form->setDecimalSeparator('.');
    waitUntilIdle();
    EXPECT_EQ(resultTexts(), QStringList({"3,33333", "18,88889", "7,77778"}));
}

// An error of the arithmetic reaches the error box when the press ends;
// the boxes stay as they were, and the input held meanwhile comes after the
// box.
TEST_F(PressTest, ErrorOfThePressShowsInTheErrorBoxThenTheHeldInputFollows)
{
    enter(QStringLiteral("0,5"));
    hand->click(form->Button1);
    waitUntilIdle();
    const QStringList before = resultTexts();

    ErrorBoxWatcher watcher;
    std::vector<std::size_t> boxesSeenAtTyping;
    QObject::connect(form->Edit1, &QLineEdit::textChanged,
        [&watcher, &boxesSeenAtTyping] { boxesSeenAtTyping.push_back(watcher.seen.size()); });
    form->Edit1->setText(QStringLiteral("08e1232")); // the variance overflows
    hand->click(form->Button1);
    ASSERT_TRUE(press->isRunning());
    hand->click(form->Edit1, QPoint(form->Edit1->width() - 3, form->Edit1->height() / 2));
    hand->type(QStringLiteral("1"));
    boxesSeenAtTyping.clear();

    waitUntilIdle(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxesSeenAtTyping.empty(); }));
    ASSERT_EQ(watcher.seen.size(), 1U);
    EXPECT_EQ(watcher.seen[0].text, QStringLiteral("Floating point overflow."));
    EXPECT_EQ(resultTexts(), before);
    EXPECT_EQ(boxesSeenAtTyping, std::vector<std::size_t>({1U}));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("08e12321"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// After an error the user acts on what the window shows: what was held
// behind a held press that fails goes with its error box, as input that
// reaches a window disabled by the box does. One box, and the program runs
// on with the entry as the error left it.
struct HeldBehindAnError {
    const char *name;
    void (*give)(Hand &hand, const TForm1 &form);
};

void PrintTo(const HeldBehindAnError &row, std::ostream *out)
{
    *out << row.name;
}

class PressErrorTest : public PressTest, public ::testing::WithParamInterface<HeldBehindAnError> { };

TEST_P(PressErrorTest, InputHeldBehindAFailingPressGoesWithItsErrorBox)
{
    ErrorBoxWatcher watcher;
    enter(QStringLiteral("0,5"));
    hand->click(form->Button1);
    ASSERT_TRUE(press->isRunning());
    hand->clickAtTheEnd(form->Edit1);
    hand->key(Qt::Key_A, Qt::ControlModifier);
    hand->type(QStringLiteral("0abc"));
    hand->click(form->Button1);
    GetParam().give(*hand, *form);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0,5"));

    EXPECT_EQ(runUntilIdle(), RanOn);
    ASSERT_EQ(watcher.seen.size(), 1U);
    EXPECT_EQ(watcher.seen[0].text, QStringLiteral("'0abc' is not a valid floating point value."));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0abc"));
    EXPECT_EQ(endSpy->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(HeldInput, PressErrorTest,
    ::testing::Values(HeldBehindAnError {"ReturnOnCalcolaThenClickOnEsci",
                          [](Hand &hand, const TForm1 &form) {
                              hand.key(Qt::Key_Return);
                              hand.click(form.Button2);
                          }},
        HeldBehindAnError {"TextTypedIntoTheEntry",
            [](Hand &hand, const TForm1 &form) {
                hand.clickAtTheEnd(form.Edit1);
                hand.type(QStringLiteral("5"));
            }}),
    [](const ::testing::TestParamInfo<HeldBehindAnError> &row) { return std::string(row.param.name); });

// The entry takes a paste of any length whole, and the press reads all of
// it: a text of 4059 characters or more that does not parse is reported
// with the long message.
TEST_F(PressTest, LongPasteReachesThePressWhole)
{
    struct Case {
        QString text;
        QStringList results; // empty: the error box
    };
    const Case cases[] = {
        // Far more digits than the reading's accumulator takes.
        {QStringLiteral("0,") + QString(99998, QLatin1Char('3')), {}},
        // Cut anywhere short of its end, it would read as p = 0.
        {QString(99998, QLatin1Char('0')) + QStringLiteral(",5"), {"2", "6", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(8).toStdString());
        ASSERT_EQ(c.text.size(), 100000);
        ErrorBoxWatcher watcher;
        QGuiApplication::clipboard()->setText(c.text);
        enter(QString());
        hand->key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form->Edit1->text().size(), c.text.size());

        hand->click(form->Button1);
        if (press->isRunning()) {
            EXPECT_EQ(runUntilIdle(static_cast<int>(endSpy->count()) + 1), RanOn);
        }
        if (c.results.isEmpty()) {
            ASSERT_EQ(watcher.seen.size(), 1U);
            EXPECT_EQ(watcher.seen[0].text, QStringLiteral("Format result longer than 4096 characters."));
        } else {
            EXPECT_TRUE(watcher.seen.empty());
            EXPECT_EQ(resultTexts(), c.results);
        }
        EXPECT_TRUE(form->Edit1->text() == c.text);
    }
}

// A close request during a press ends the event loop at once, with code 0;
// the window goes without waiting for the series.
TEST_F(PressTest, CloseRequestDuringAPressEndsTheLoopAtOnce)
{
    // About a second of summing: far longer than the loop needs to take the
    // close request.
    enter(QStringLiteral("0,0000001"));
    form->Button1->click();
    ASSERT_TRUE(press->isRunning());
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(press->isRunning());
}

} // namespace
