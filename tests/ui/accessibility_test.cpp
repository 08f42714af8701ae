// What assistive technology reads of the real window: Qt's accessible
// interfaces, the ones its AT-SPI and UI Automation bridges serve. The events
// reach a bridge only on a real display (tests/e2e/accessibility_e2e.py
// listens to them) or under a real Windows; what a press hands a bridge is
// recorded here in the bridge's place.
#include "core/numtext.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/resulttip.h"
#include "ui/varianza.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class AccessibilityTest : public ShownWindowTest {
protected:
    static QAccessibleInterface *accessible(QObject *object) { return QAccessible::queryAccessibleInterface(object); }

    // The window's notification of the results: no control of its own, so
    // found among the window's objects by its role.
    QAccessibleInterface *notification() const
    {
        for (QObject *child : form->children()) {
            QAccessibleInterface *candidate = accessible(child);
            if (candidate != nullptr && candidate->role() == QAccessible::Notification)
                return candidate;
        }
        return nullptr;
    }
};

// Ends the test program, naming the query, when a query has not returned
// within the limit: a query that never returns would otherwise hold the test
// run until the test's own timeout, with no word of which query it was. The
// queries run on the window's thread, where a screen reader's queries run.
class QueryDeadline {
public:
    explicit QueryDeadline(std::chrono::seconds limit)
        : m_limit(limit)
        , m_watcher([this] { watch(); })
    {
    }

    ~QueryDeadline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_one();
        m_watcher.join();
    }

    QueryDeadline(const QueryDeadline &) = delete;
    QueryDeadline &operator=(const QueryDeadline &) = delete;

    template <typename Query>
    auto operator()(std::string what, Query &&query)
    {
        {
            std::lock_guard lock(m_mutex);
            m_query = std::move(what);
            ++m_started;
        }
        m_changed.notify_one();
        auto answer = query();
        {
            std::lock_guard lock(m_mutex);
            m_query.clear();
        }
        return answer;
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (m_query.empty()) {
                m_changed.wait(lock);
                continue;
            }
            const auto started = m_started;
            if (!m_changed.wait_for(
                    lock, m_limit, [&] { return m_stopping || m_started != started || m_query.empty(); })) {
                std::fprintf(stderr, "FAILED: no answer within %lld s to %s\n", static_cast<long long>(m_limit.count()),
                    m_query.c_str());
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_query;
    unsigned long m_started = 0;
    bool m_stopping = false;
    std::thread m_watcher;
};

// Every object of the window that answers text queries.
void collectTextObjects(QAccessibleInterface *object, std::vector<QAccessibleInterface *> &found)
{
    if (object->textInterface() != nullptr)
        found.push_back(object);
    for (int index = 0; index < object->childCount(); ++index) {
        if (QAccessibleInterface *child = object->child(index))
            collectTextObjects(child, found);
    }
}

// Asks every text query of every kind at every offset that matters, and
// checks that each answer is a place in the text holding the text returned.
void askEveryTextQuery(QueryDeadline &deadline, QAccessibleInterface *object)
{
    QAccessibleTextInterface *text = object->textInterface();
    const QString whole = text->text(0, text->characterCount());
    const int count = static_cast<int>(whole.size());
    const QAccessible::TextBoundaryType kinds[]
        = {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
            QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
    using Query = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;
    const struct {
        Query query;
        const char *name;
    } queries[] = {
        {&QAccessibleTextInterface::textBeforeOffset, "textBeforeOffset"},
        {&QAccessibleTextInterface::textAtOffset, "textAtOffset"},
        {&QAccessibleTextInterface::textAfterOffset, "textAfterOffset"},
    };
    for (const int offset : {-2, -1, 0, 1, count / 2, count - 1, count, count + 1}) {
        for (const QAccessible::TextBoundaryType kind : kinds) {
            for (const auto &q : queries) {
                const std::string what = q.name + std::string("(") + std::to_string(offset) + ", boundary "
                    + std::to_string(kind) + ") of " + object->text(QAccessible::Name).toStdString() + " holding \""
                    + whole.left(40).toStdString() + "\"";
                SCOPED_TRACE(what);
                int start = -1;
                int end = -1;
                const QString answer = deadline(what, [&] { return (text->*q.query)(offset, kind, &start, &end); });
                if (start == -1) {
                    EXPECT_EQ(end, -1);
                    EXPECT_TRUE(answer.isEmpty());
                    continue;
                }
                ASSERT_LE(0, start);
                ASSERT_LE(start, end);
                ASSERT_LE(end, count);
                EXPECT_EQ(answer, whole.mid(start, end - start));
            }
        }
    }
}

TEST_F(AccessibilityTest, EveryTextQueryOfEveryObjectReturnsAPlaceInItsText)
{
    QueryDeadline deadline(std::chrono::seconds(20));
    QString longEntry;
    for (int index = 0; index < 4000; ++index)
        longEntry += index % 7 == 6 ? QChar(u' ') : QChar(u'0' + index % 10);
    const QString texts[] = {QStringLiteral("0,3"), QString(), QStringLiteral("-161973000"),
        QStringLiteral("2,22222218889084E15"), QStringLiteral(" 0,3  1e-5 "), longEntry};
    for (const QString &shown : texts) {
        for (QLineEdit *box : std::initializer_list<QLineEdit *> {form->Edit1, form->Edit2, form->Edit3, form->Edit4})
            box->setText(shown);
        std::vector<QAccessibleInterface *> objects;
        collectTextObjects(accessible(form.get()), objects);
        // The four boxes; labels, buttons and the notification answer no
        // text queries, so a screen reader never asks them.
        ASSERT_EQ(objects.size(), 4U);
        for (QAccessibleInterface *object : objects)
            askEveryTextQuery(deadline, object);
    }
}

// A number is one word with its sign, separator and exponent, read whole
// from wherever the cursor stands in it, and at its end.
TEST_F(AccessibilityTest, EachNumberIsOneWord)
{
    for (const char *number : {"0,3", "-161973000", "2,22222218889084E15"}) {
        SCOPED_TRACE(number);
        form->Edit2->setText(QLatin1String(number));
        QAccessibleTextInterface *text = accessible(form->Edit2)->textInterface();
        const int count = static_cast<int>(qstrlen(number));
        for (int offset = -1; offset <= count; ++offset) {
            int start = -1;
            int end = -1;
            EXPECT_EQ(text->textAtOffset(offset, QAccessible::WordBoundary, &start, &end), QLatin1String(number))
                << "at " << offset;
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, count);
        }
    }
}

TEST_F(AccessibilityTest, WindowIsAFrameNamedByItsCaption)
{
    QAccessibleInterface *window = accessible(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), form->windowTitle());
    EXPECT_FALSE(form->windowTitle().isEmpty());
}

TEST_F(AccessibilityTest, WindowDescribedByItsExplanationAndTheRangeOfP)
{
    EXPECT_EQ(accessible(form.get())->text(QAccessible::Description),
        QStringLiteral("Valor medio M di X delle prove da effettuare perché si verifichi un evento di probabilità p. "
                       "Attenzione, 0 minore di p minore di 1"));
}

TEST_F(AccessibilityTest, BoxTextIsOneRunFromFirstToLastCharacter)
{
    const struct {
        QLineEdit *box;
        const char *text;
    } cases[] = {
        {form->Edit1, "0,3"},
        {form->Edit1, "1"},
        {form->Edit1, ""},
        {form->Edit2, "3,33333"},
        {form->Edit4, "0,00000001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        c.box->setText(QLatin1String(c.text));
        QAccessibleTextInterface *text = accessible(c.box)->textInterface();
        ASSERT_NE(text, nullptr);
        const int count = static_cast<int>(qstrlen(c.text));
        EXPECT_EQ(text->characterCount(), count);
        EXPECT_EQ(text->text(0, count), QLatin1String(c.text));
        for (int offset = 0; offset < count; ++offset) {
            int start = -1;
            int end = -1;
            text->attributes(offset, &start, &end);
            EXPECT_EQ(start, 0) << "at " << offset;
            EXPECT_EQ(end, count) << "at " << offset;
        }
        // Tab selects the whole text, as the selection tells.
        c.box->selectAll();
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        EXPECT_EQ(text->selectionCount(), count > 0 ? 1 : 0);
        if (count > 0) {
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, count);
        }
    }
}

TEST_F(AccessibilityTest, ResultBoxIsNotDescribedByItsTooltip)
{
    form->Edit2->showResult(QStringLiteral("3,33333"));
    ASSERT_EQ(form->Edit2->toolTip(), QStringLiteral("3,33333"));
    EXPECT_TRUE(accessible(form->Edit2)->text(QAccessible::Description).isEmpty());
}

// The tooltip a result box brings up, with its picture, is a tooltip named
// by its words, not a window of its own.
TEST_F(AccessibilityTest, AResultsTooltipIsATooltipNamedByItsWords)
{
    form->Edit1->setText(QStringLiteral("0,5"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    waitForThePress(*form);
    form->Edit2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Edit2, Qt::Key_F1, Qt::ControlModifier);
    varianza::ui::ResultTip *tip = varianza::ui::ResultTip::visibleTip();
    ASSERT_NE(tip, nullptr);
    QAccessibleInterface *shown = accessible(tip);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->role(), QAccessible::ToolTip);
    EXPECT_EQ(shown->text(QAccessible::Name), tip->text());
    EXPECT_TRUE(shown->text(QAccessible::Name).startsWith(QStringLiteral("2\n")));
    QTest::keyClick(form->Edit2, Qt::Key_F1, Qt::ControlModifier);
}

TEST_F(AccessibilityTest, EnteringAnEmptyBoxReportsNoCursorMove)
{
    // A cursor reported as moved on the way in makes a screen reader take the
    // box as focused before the focus itself comes, and read nothing of it.
    for (QLineEdit *box : {form->Edit2, form->Edit3, form->Edit4}) {
        SCOPED_TRACE(box->objectName().toStdString());
        QSignalSpy moved(box, &QLineEdit::cursorPositionChanged);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(moved.count(), 0);
    }
}

// Each box is read by its quantity's name, in words: the label in front of
// it says it labels the box, but the box names no label, whose whole caption
// a screen reader would read in place of the name.
TEST_F(AccessibilityTest, EachBoxNamedByItsQuantityAndLabelledByItsLabel)
{
    const struct {
        QWidget *box;
        QLabel *label;
        const char *name;
        const char *labelName;
    } cases[] = {
        {form->Edit1, form->Label1, "p", "p"},
        {form->Edit2, form->Label2, "M di X", "M di X"},
        {form->Edit3, form->Label3, "M di X al quadrato", "M di X al quadrato"},
        {form->Edit4, form->Label4, "Varianza", "Varianza uguale a M di X al quadrato meno il quadrato di M di X"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *box = accessible(c.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->role(), QAccessible::EditableText);
        EXPECT_EQ(box->text(QAccessible::Name), QLatin1String(c.name));
        EXPECT_TRUE(box->relations(QAccessible::Label).isEmpty());
        const auto labelled = accessible(c.label)->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1);
        EXPECT_EQ(labelled[0].first->object(), c.box);
        // The label is read in words; its caption stays as the window shows it.
        EXPECT_EQ(accessible(c.label)->text(QAccessible::Name), QLatin1String(c.labelName));
        EXPECT_NE(c.label->text(), QLatin1String(c.labelName));
    }
}

TEST_F(AccessibilityTest, PressAnnouncesTheResultsOnCalcolaAndHidingThemClearsIt)
{
    QTest::keyClicks(form->Edit1, QStringLiteral("0,3"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    waitForThePress(*form);

    const QString announced = QStringLiteral("M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778");
    EXPECT_EQ(varianza::ui::resultsAnnouncement(form->accessibleWindow()), announced);
    EXPECT_EQ(accessible(form->Button1)->text(QAccessible::Description), announced);
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    QAccessibleInterface *notice = notification();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(QAccessible::Name), announced);
    EXPECT_FALSE(notice->state().invisible);

    // Editing p hides the results, and with them their announcement.
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    EXPECT_TRUE(form->Edit2->isHidden());
    EXPECT_TRUE(accessible(form->Button1)->text(QAccessible::Description).isEmpty());
    EXPECT_TRUE(notice->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(notice->state().invisible);

    // Minimising the window hides no result.
    QTest::keyClick(form->Edit1, Qt::Key_3);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    waitForThePress(*form);
    form->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(accessible(form->Button1)->text(QAccessible::Description), announced);
}

// A screen reader reads the symbols of a formula one by one ("aperta
// parentesi", "accento circonflesso", "barra"): nothing it is handed, in any
// part of the window, is in the window's notation, while the window itself
// and the tooltips keep it.
TEST_F(AccessibilityTest, NamesAndDescriptionsAreInWords)
{
    QTest::keyClicks(form->Edit1, QStringLiteral("0,3"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    waitForThePress(*form);

    QStringList handedOut;
    const std::function<void(QAccessibleInterface *)> collect = [&](QAccessibleInterface *node) {
        handedOut << node->text(QAccessible::Name) << node->text(QAccessible::Description);
        for (int i = 0; i < node->childCount(); ++i)
            collect(node->child(i));
    };
    collect(accessible(form.get()));
    ASSERT_TRUE(handedOut.contains(QStringLiteral("Speranza matematica M di X e Varianza")));
    for (const QString &text : handedOut) {
        SCOPED_TRACE(text.toStdString());
        for (const QChar symbol : QStringLiteral("()^/\u00b2;:<>=-"))
            EXPECT_FALSE(text.contains(symbol)) << QString(symbol).toStdString();
    }

    EXPECT_EQ(accessible(form->Edit4)->text(QAccessible::Description),
        QStringLiteral("Da M di X, 58 termini, e M di X al quadrato, 71 termini.\n"
                       "Valore esatto 1 meno p, fratto p al quadrato uguale a 7,77777777777778, "
                       "differenza 0 ai cinque decimali."));
    EXPECT_EQ(accessible(form->Edit2)->text(QAccessible::Value), QStringLiteral("3,33333"));
    EXPECT_TRUE(form->Edit4->accessibleDescription().contains(QStringLiteral("(1 - p)/p\u00b2 = 7,77777777777778;")));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("Varianza=M(X^2)-M(X)^2="));
}

TEST_F(AccessibilityTest, FailedPressAnnouncesNothing)
{
    QTest::keyClicks(form->Edit1, QStringLiteral("0x"));
    ErrorBoxWatcher watcher;
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    waitForThePress(*form);
    ASSERT_EQ(watcher.seen.size(), 1U);
    EXPECT_TRUE(accessible(form->Button1)->text(QAccessible::Description).isEmpty());
}

} // namespace

namespace {

// Stands in for the platform's accessibility bridge: switches Qt's
// accessibility on, as a screen reader's first request does, and keeps the
// announcements of the results that Qt hands the bridge, each with its text.
// An announcement is what the given way of announcing makes of a press: a
// notification object appearing, or a value change that carries a text,
// which is what the UI Automation bridge turns into a spoken notification.
class AnnouncementRecorder {
public:
    explicit AnnouncementRecorder(varianza::ui::ResultsAnnouncer announcer)
    {
        s_announcer = announcer;
        s_heard.clear();
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        m_previous = QAccessible::installUpdateHandler(&AnnouncementRecorder::record);
    }

    ~AnnouncementRecorder()
    {
        QAccessible::installUpdateHandler(m_previous);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    }

    AnnouncementRecorder(const AnnouncementRecorder &) = delete;
    AnnouncementRecorder &operator=(const AnnouncementRecorder &) = delete;

    static const std::vector<std::pair<QObject *, QString>> &heard() { return s_heard; }

private:
    static void record(QAccessibleEvent *event)
    {
        if (s_announcer == varianza::ui::ResultsAnnouncer::RaisedNotification) {
            if (event->type() != QAccessible::ValueChanged)
                return;
            const QVariant value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
            if (value.typeId() == QMetaType::QString)
                s_heard.emplace_back(event->object(), value.toString());
        } else if (event->type() == QAccessible::ObjectShow && event->accessibleInterface() != nullptr
            && event->accessibleInterface()->role() == QAccessible::Notification) {
            s_heard.emplace_back(event->object(), event->accessibleInterface()->text(QAccessible::Name));
        }
    }

    static inline varianza::ui::ResultsAnnouncer s_announcer {};
    static inline std::vector<std::pair<QObject *, QString>> s_heard;
    QAccessible::UpdateHandler m_previous = nullptr;
};

struct AnnouncedPress {
    const char *entry;
    enum { Click, SpaceOnCalcola } how;
    bool fails;
    const char *announcement; // none after a failed press
};

class AccessibilityAnnouncementTest : public ShownWindowTest,
                                      public ::testing::WithParamInterface<varianza::ui::ResultsAnnouncer> { };

// Each press that shows results is announced once, with the results it
// shows; a press that ends in the error box announces nothing; the next
// press announces its own results. For both ways of announcing, on any
// platform; the program uses the one of the bridge it is built for.
TEST_P(AccessibilityAnnouncementTest, EachPressThatShowsResultsIsAnnouncedOnceWithThem)
{
    const AnnouncedPress presses[] = {
        {"0,3", AnnouncedPress::Click, false, "M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778"},
        {"0,3", AnnouncedPress::SpaceOnCalcola, false, "M di X 3,33333, M di X al quadrato 18,88889, Varianza 7,77778"},
        {"0x", AnnouncedPress::Click, true, nullptr},
        {"0,5", AnnouncedPress::Click, false, "M di X 2, M di X al quadrato 6, Varianza 2"},
    };
    varianza::ui::setResultsAnnouncer(form->accessibleWindow(), GetParam());
    const AnnouncementRecorder recorder(GetParam());
    std::vector<std::string> expected;
    for (const AnnouncedPress &press : presses) {
        SCOPED_TRACE(press.entry);
        form->Edit1->selectAll();
        QTest::keyClicks(form->Edit1, QString::fromLatin1(press.entry));
        std::optional<ErrorBoxWatcher> errorBox;
        if (press.fails)
            errorBox.emplace();
        if (press.how == AnnouncedPress::Click) {
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        } else {
            form->Button1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(form->Button1, Qt::Key_Space);
        }
        waitForThePress(*form);
        if (press.fails) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !errorBox->seen.empty(); }, 5000));
        } else {
            expected.emplace_back(press.announcement);
        }
        std::vector<std::string> heard;
        for (const auto &[source, text] : AnnouncementRecorder::heard()) {
            heard.push_back(text.toStdString());
            // A notification is raised by the window, which the bridge knows.
            if (GetParam() == varianza::ui::ResultsAnnouncer::RaisedNotification) {
                EXPECT_EQ(source, form.get());
            }
        }
        EXPECT_EQ(heard, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, AccessibilityAnnouncementTest,
    ::testing::Values(
        varianza::ui::ResultsAnnouncer::NotificationObject, varianza::ui::ResultsAnnouncer::RaisedNotification),
    [](const ::testing::TestParamInfo<varianza::ui::ResultsAnnouncer> &way) {
        return way.param == varianza::ui::ResultsAnnouncer::RaisedNotification ? "RaisedNotification"
                                                                               : "NotificationObject";
    });

} // namespace
