#pragma once

// Helpers for the window tests: the error box is real and modal, so a watcher
// polls for it, records what it shows and presses its OK button. Where no box
// belongs, a watcher told so fails the test with the box's text and closes
// the box, so that the test goes on instead of waiting on it for ever.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

struct SeenErrorBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality;
};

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
            seen.push_back(
                {box->text(), box->windowTitle(), box->icon(), box->standardButtons(), box->windowModality()});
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
