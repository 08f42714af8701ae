#pragma once

// A press of "Calcola" that leaves the window alive.
//
// The arithmetic of a press can take seconds: at p = 0,0000000276 the series
// sum 2.1e9 terms. It runs on a worker thread of its own, and the window's
// thread goes on serving the window meanwhile: it repaints, answers the
// window manager's pings and the accessibility bus, and takes a close
// request, which ends the program at once (the worker does not keep the
// process alive). Everything else stays as when the press held the
// window's thread:
//   - the wait pointer shows until the press ends;
//   - keys, mouse buttons and moves, the wheel and input-method text that
//     reach the program meanwhile are held, and delivered after
//     the press in their order, as if they had waited in the event queue
//     (held at the windows, so that Qt's accessibility bridge still passes
//     the keys on to a screen reader at once):
//     type-ahead works, and a second click on "Calcola" makes a second press
//     then, not during this one;
//   - the result boxes change only when the press ends, and an error it
//     ends with goes to the error box through the window's guard, as every
//     other (ErrorGuard, errorbox.h);
//   - an error of the press itself shows its box first, and the held input
//     follows the box; but once a held event, delivered after the press,
//     opens an error box, the input still held after it is dropped, as the
//     window drops what reaches it while a box is up: it was given for a
//     window without an error, and after the box the user acts on what the
//     window now shows (the guard's count of error boxes tells).

#include "core/calculation.h"

#include "ui/errorbox.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace varianza::ui {

class Press : public QObject {
    Q_OBJECT

public:
    // The long part of a press, run on the worker, and the part that shows
    // its results, run afterwards on the window's thread.
    using Arithmetic = std::function<ResultTriple()>;
    using Show = std::function<void(const ResultTriple &)>;

    // Shows its errors through `guard`, which must outlive it.
    explicit Press(ErrorGuard &guard, QObject *parent = nullptr);
    ~Press() override;
    Press(const Press &) = delete;
    Press &operator=(const Press &) = delete;

    bool isRunning() const { return m_running; }

    // Starts `arithmetic` on a worker thread, which first sets the program's
    // floating-point mode: the unit's mode and flags belong to each thread.
    // When it is done: on this thread, inside the error guard, `show` with its
    // results, or the error it ended with thrown again; then the input held
    // meanwhile is delivered. One press at a time: not while isRunning().
    void start(Arithmetic arithmetic, Show show);

    // Runs `call` once the running press has ended and the input held before
    // it has been delivered; at once when no press runs. An error box opened
    // by held input delivered before it drops it with the rest.
    void afterPress(std::function<void()> call);

signals:
    // A press has ended and its results or its error have been shown; the
    // input held meanwhile comes next.
    void ended();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Outcome;
    struct Link;

    void holdInput();
    void releaseInput();
    void finish(const Outcome &outcome);
    void deliverHeld();

    // The worker reaches this object only through the link, and not at all
    // once the object is gone.
    std::shared_ptr<Link> m_link;
    ErrorGuard &m_guard;
    bool m_running = false;
    Show m_show;
    std::deque<std::function<void()>> m_held;
    // What holds the input of the running press.
    std::vector<QPointer<QObject>> m_holding;
};

} // namespace varianza::ui
