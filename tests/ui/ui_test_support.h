#pragma once

// Helpers for the window tests: the error box is real and modal, so a watcher
// polls for it, records what it shows and presses its OK button. Where no box
// belongs, a watcher told so fails the test with the box's text and closes
// the box, so that the test goes on instead of waiting on it for ever.

#include "ui/press.h"
#include "ui/varianza.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

struct SeenErrorBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality;
    const QWidget *parent;
};

// The series are summed on a worker thread; the boxes change when the
// window's thread takes the press's end from its queue. The wait has no
// deadline of its own: the longest press sums two billion terms, whose time
// is the machine's and its load's, and CTest's timeout ends a press that
// never ends.
inline void waitForThePress(const TForm1 &form)
{
    const auto *running = form.findChild<varianza::ui::Press *>();
    ASSERT_NE(running, nullptr);
    while (running->isRunning())
        QTest::qWait(5);
}

// The watcher created last is the one that acts; the one before it acts
// again once it is gone.
class ErrorBoxWatcher {
public:
    enum class Boxes { Expected, Unexpected };

    explicit ErrorBoxWatcher(Boxes boxes = Boxes::Expected)
        : m_boxes(boxes)
        , m_outer(current())
    {
        current() = this;
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (current() != this || box == nullptr || !box->isVisible())
                return;
            seen.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons(), box->windowModality(),
                box->parentWidget()});
            if (m_boxes == Boxes::Unexpected)
                ADD_FAILURE() << "an error box appeared: \"" << box->text().toStdString() << "\"";
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->done(0);
        });
        m_timer.start();
    }

    ~ErrorBoxWatcher() { current() = m_outer; }

    ErrorBoxWatcher(const ErrorBoxWatcher &) = delete;
    ErrorBoxWatcher &operator=(const ErrorBoxWatcher &) = delete;

    std::vector<SeenErrorBox> seen;

private:
    static ErrorBoxWatcher *&current()
    {
        static ErrorBoxWatcher *watcher = nullptr;
        return watcher;
    }

    Boxes m_boxes;
    ErrorBoxWatcher *m_outer;
    QTimer m_timer;
};

// A fresh window laid out for 96 pixels per inch, shown and active, with the
// separator ','; an error box that a test does not wait for with a watcher
// of its own fails it.
class ShownWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        noErrorBox.emplace(ErrorBoxWatcher::Boxes::Unexpected);
        form = std::make_unique<TForm1>(96);
        form->setDecimalSeparator(',');
        Form1 = form.get();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void TearDown() override
    {
        Form1 = nullptr;
        form.reset();
        noErrorBox.reset();
    }

    std::optional<ErrorBoxWatcher> noErrorBox;
    std::unique_ptr<TForm1> form;
};
