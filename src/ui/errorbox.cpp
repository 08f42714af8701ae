#include "ui/errorbox.h"

#include "core/errors.h"
#include "ui/title.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <exception>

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
    QString message;
    try {
        handler();
        return;
    } catch (const varianza::EAbort &) {
        releaseMouseGrab();
        return;
    } catch (const varianza::Exception &error) {
        message = QString::fromLatin1(error.message().data(), static_cast<qsizetype>(error.message().size()));
    } catch (const std::exception &error) {
        message = QString::fromLatin1(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    releaseMouseGrab();
    ++m_boxesShown;
    showErrorBox(message + QLatin1Char('.'));
}

} // namespace varianza::ui
