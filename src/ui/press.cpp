#include "ui/press.h"

#include "core/fpenv.h"
#include "ui/errorbox.h"
#include "window_look.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>

#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace varianza::ui {

struct Press::Outcome {
    std::optional<ResultTriple> results;
    std::exception_ptr error;
};

struct Press::Link {
    std::mutex mutex;
    Press *press = nullptr; // null once the Press is destroyed
};

namespace {

// The input a person gives the program. The window system hands keys,
// mouse buttons and moves and the wheel to the program's windows (touches
// and tablets too, which become mouse events when no control takes them);
// an input method hands its text to the focused control.
bool isInput(const QObject *receiver, QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        // Held where it enters, at the window, so that delivering it later
        // takes the same way to the control under the pointer or with the
        // focus as it would have taken.
        return receiver->isWindowType();
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// A held event, delivered as it came: to its window, spontaneous when it came
// from the window system, so that it takes the same way to the control under
// the pointer or with the focus as it would have taken (a click focuses).
// notify, not sendEvent, which would make it a synthetic event.
void deliver(QObject *receiver, QEvent *event)
{
    QCoreApplication::instance()->notify(receiver, event);
}

// Every event of a pointing device shares its point with the device, which
// the device's next event moves, so a copy kept for later does not keep its
// place. Mouse and wheel events are made anew from their values when they
// are delivered, with the original's flags (spontaneous, accepted).
template <typename Event>
class Replayed : public Event {
public:
    template <typename... Args>
    explicit Replayed(const QEvent &original, quint64 timestamp, Args &&...args)
        : Event(std::forward<Args>(args)...)
    {
        QEvent::operator=(original);
        this->setTimestamp(timestamp);
    }
};

std::function<void()> heldDelivery(QObject *watched, const QEvent *event)
{
    const QPointer<QObject> receiver(watched);
    const std::shared_ptr<QEvent> copy(event->clone());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        return
            [receiver, copy, type = mouse->type(), position = mouse->position(), scenePosition = mouse->scenePosition(),
                globalPosition = mouse->globalPosition(), button = mouse->button(), buttons = mouse->buttons(),
                modifiers = mouse->modifiers(), device = mouse->pointingDevice(), timestamp = mouse->timestamp()] {
                if (!receiver)
                    return;
                Replayed<QMouseEvent> replayed(*copy, timestamp, type, position, scenePosition, globalPosition, button,
                    buttons, modifiers, device);
                deliver(receiver, &replayed);
            };
    }
    case QEvent::Wheel: {
        const auto *wheel = static_cast<const QWheelEvent *>(event);
        return [receiver, copy, position = wheel->position(), globalPosition = wheel->globalPosition(),
                   pixelDelta = wheel->pixelDelta(), angleDelta = wheel->angleDelta(), buttons = wheel->buttons(),
                   modifiers = wheel->modifiers(), phase = wheel->phase(), inverted = wheel->inverted(),
                   source = wheel->source(), device = wheel->pointingDevice(), timestamp = wheel->timestamp()] {
            if (!receiver)
                return;
            Replayed<QWheelEvent> replayed(*copy, timestamp, position, globalPosition, pixelDelta, angleDelta, buttons,
                modifiers, phase, inverted, source, device);
            deliver(receiver, &replayed);
        };
    }
    default:
        return [receiver, copy] {
            if (receiver)
                deliver(receiver, copy.get());
        };
    }
}

} // namespace

Press::Press(ErrorGuard &guard, QObject *parent)
    : QObject(parent)
    , m_link(std::make_shared<Link>())
    , m_guard(guard)
{
    m_link->press = this;
}

Press::~Press()
{
    {
        const std::lock_guard lock(m_link->mutex);
        m_link->press = nullptr;
    }
    if (m_running && QCoreApplication::instance() != nullptr) {
        // The window is going away during a press: the program is ending.
        // The worker finds no one to report to and ends with the process.
        releaseInput();
        QApplication::restoreOverrideCursor();
    }
}

void Press::start(Arithmetic arithmetic, Show show)
{
    Q_ASSERT(!m_running);
    std::thread worker([link = m_link, arithmetic = std::move(arithmetic)] {
        Outcome outcome;
        try {
            initFloatingPointMode();
            outcome.results = arithmetic();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        // Posted under the lock, so the Press cannot be destroyed in between;
        // a posted call dies with the Press it was posted to.
        const std::lock_guard lock(link->mutex);
        if (Press *press = link->press)
            QMetaObject::invokeMethod(
                press, [press, outcome] { press->finish(outcome); }, Qt::QueuedConnection);
    });
    // Nothing joins it: a close request ends the program without waiting
    // for the arithmetic, and the process's end ends the thread.
    worker.detach();

    m_running = true;
    m_show = std::move(show);
    QApplication::setOverrideCursor(kWaitCursor);
    holdInput();
}

void Press::afterPress(std::function<void()> call)
{
    if (m_running || !m_held.empty())
        m_held.push_back(std::move(call));
    else
        call();
}

bool Press::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_running || !isInput(watched, event->type()))
        return false;
    m_held.push_back(heldDelivery(watched, event));
    return true;
}

void Press::holdInput()
{
    // At the windows, where the window system's input enters, and at the
    // control that takes input-method text; not for the whole application,
    // whose filters come first: Qt's accessibility bridge takes the keys
    // there and passes them on to a screen reader before the window sees
    // them, so that the screen reader hears the keys of a long press too.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        m_holding.emplace_back(window);
    if (QObject *focus = QGuiApplication::focusObject())
        m_holding.emplace_back(focus);
    for (const QPointer<QObject> &object : m_holding)
        object->installEventFilter(this);
}

void Press::releaseInput()
{
    for (const QPointer<QObject> &object : m_holding) {
        if (object)
            object->removeEventFilter(this);
    }
    m_holding.clear();
}

void Press::finish(const Outcome &outcome)
{
    m_running = false;
    releaseInput();
    QApplication::restoreOverrideCursor();
    const Show show = std::move(m_show);
    m_show = nullptr;
    const QPointer<Press> self(this);
    m_guard.run([&outcome, &show] {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        show(*outcome.results);
    });
    if (!self)
        return;
    emit ended();
    deliverHeld();
}

void Press::deliverHeld()
{
    // One at a time, and no further once one of them starts a new press:
    // the rest waits for that press like the input that comes during it.
    // One that leads to an error box drops the rest, which a window under
    // the box would not have taken either.
    const QPointer<Press> self(this);
    while (self && !m_running && !m_held.empty()) {
        const std::function<void()> next = std::move(m_held.front());
        m_held.pop_front();
        const unsigned boxesBefore = m_guard.boxesShown();
        next();
        if (self && m_guard.boxesShown() != boxesBefore)
            m_held.clear();
    }
}

} // namespace varianza::ui
