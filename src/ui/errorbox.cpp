/*
 * Keeps exceptions inside event handlers and turns them into a modal message. ErrorGuard::run asks
 * errorBoxText for the message, frees the mouse, and calls showErrorBox only if there is one; that
 * call returns once the box is closed.
 */
#include "ui/errorbox.h"

#include "core/errors.h"
#include "ui/title.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <exception>
#include <optional>
#include <string>

namespace varianza::ui {

namespace {

// The window the error box stands over: the active one, or else the
// program's window wherever it is shown.
QWidget *errorBoxParent()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window)
            return widget;
    }
    return nullptr;
}

void releaseMouseGrab()
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

} // namespace

void showErrorBox(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, errorBoxParent());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ErrorGuard::run(const std::function<void()> &handler) noexcept
{
    std::optional<std::string> message;
    try {
        handler();
        return;
    } catch (...) {
        message = varianza::errorBoxText(std::current_exception());
    }
    // Done before the box opens, since a widget still holding the grab would take the mouse events
    // meant for the OK button.
    releaseMouseGrab();
    if (!message)
        return;
    // Counted before the box's own event loop starts, so the count already includes a box that is
    // still open.
    ++m_boxesShown;
    showErrorBox(QString::fromLatin1(message->data(), static_cast<qsizetype>(message->size())) + QLatin1Char('.'));
}

} // namespace varianza::ui
