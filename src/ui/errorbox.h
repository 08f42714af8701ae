#pragma once

// The error box and the guard that every event handler runs in.
//
// An error that escapes a handler ends that handler at once; what it had
// changed in the window stays. The guard then releases any mouse grab and
// shows the error's message with a period appended in a modal box captioned
// with the application title (title.h), with the stop icon and one OK
// button. The silent EAbort shows nothing. The program goes on afterwards.

#include <QString>

#include <functional>

namespace varianza::ui {

// Shows the error box: the text, the application title as caption, the stop
// icon and one OK button; modal over the whole application.
void showErrorBox(const QString &text);

// The guard of one window's handlers. It counts the error boxes it has
// shown, so that whoever delivers input to the window can tell whether that
// input led to one.
class ErrorGuard {
public:
    // Runs an event handler so that no exception leaves it: an error ends
    // the handler, any mouse grab is released and the error box shows the
    // message with a period appended; the silent EAbort shows nothing.
    void run(const std::function<void()> &handler) noexcept;

    // How many error boxes this guard has shown so far.
    unsigned boxesShown() const { return m_boxesShown; }

private:
    unsigned m_boxesShown = 0;
};

} // namespace varianza::ui
