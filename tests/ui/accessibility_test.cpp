// What assistive technology reads of the real window: Qt's accessible
// interfaces, the ones its AT-SPI bridge serves. The events reach a bridge
// only on a real display; tests/e2e/accessibility_e2e.py listens to them.
#include "core/numtext.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/varianza.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AccessibilityTest : public ShownWindowTest {
protected:
    static QAccessibleInterface *accessible(QObject *object) { return QAccessible::queryAccessibleInterface(object); }
};

TEST_F(AccessibilityTest, WindowIsAFrameNamedByItsCaption)
{
    QAccessibleInterface *window = accessible(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Speranza matematica e varianza"));
}

TEST_F(AccessibilityTest, EachBoxNamedByItsQuantityAndLabelledByItsLabel)
{
    const struct {
        QWidget *box;
        QLabel *label;
        const char *name;
    } cases[] = {
        {form->Edit1, form->Label1, "p"},
        {form->Edit2, form->Label2, "M(X)"},
        {form->Edit3, form->Label3, "M(X^2)"},
        {form->Edit4, form->Label4, "Varianza"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *box = accessible(c.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->role(), QAccessible::EditableText);
        EXPECT_EQ(box->text(QAccessible::Name), QLatin1String(c.name));
        const auto labels = box->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].first->object(), c.label);
        const auto labelled = accessible(c.label)->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1);
        EXPECT_EQ(labelled[0].first->object(), c.box);
        // The label's caption stays as the window shows it.
        EXPECT_EQ(accessible(c.label)->text(QAccessible::Name), c.label->text());
    }
}

TEST_F(AccessibilityTest, PressAnnouncesTheResultsOnCalcolaAndHidingThemClearsIt)
{
    QTest::keyClicks(form->Edit1, QStringLiteral("0,3"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    waitForThePress(*form);

    const QString announced = QStringLiteral("M(X) 3,33333, M(X^2) 18,88889, Varianza 7,77778");
    EXPECT_EQ(varianza::ui::resultsAnnouncement(*form), announced);
    EXPECT_EQ(accessible(form->Button1)->text(QAccessible::Description), announced);
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);

    // Editing p hides the results, and with them their announcement.
    QTest::keyClick(form->Edit1, Qt::Key_Backspace);
    EXPECT_TRUE(form->Edit2->isHidden());
    EXPECT_TRUE(accessible(form->Button1)->text(QAccessible::Description).isEmpty());

    // Minimising the window hides no result.
    QTest::keyClick(form->Edit1, Qt::Key_3);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    waitForThePress(*form);
    form->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(accessible(form->Button1)->text(QAccessible::Description), announced);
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
