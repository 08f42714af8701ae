#include "ui/app.h"

#include "core/fpenv.h"
#include "ui/font.h"
#include "ui/locale.h"
#include "ui/scaling.h"
#include "ui/startup.h"
#include "ui/title.h"
#include "ui/varianza.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>
#include <QWindow>

#include <clocale>

namespace varianza::ui {

namespace {

// Gives the window its stored outer size once the window manager has put a
// frame around it; without a frame the client area keeps that size. The
// frame's arrival comes with an event the filter sees: under openbox (X11),
// a move when it reparents the window into its frame; under weston
// (Wayland), a move once Qt has drawn its own decorations. The end-to-end
// tests hold the outer size under both (window_e2e.py, scaling_e2e.py).
class OuterSizeKeeper : public QObject {
public:
    explicit OuterSizeKeeper(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            fit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void fit()
    {
        if (m_done || m_window->windowHandle() == nullptr)
            return;
        const QMargins frame = m_window->windowHandle()->frameMargins();
        if (frame.isNull())
            return;
        m_done = true;
        m_window->removeEventFilter(this);
        m_window->resize(
            kOuterSize.width() - frame.left() - frame.right(), kOuterSize.height() - frame.top() - frame.bottom());
    }

    QWidget *m_window;
    bool m_done = false;
};

// The style's palette in the window's own colours (window_look.h): the
// button face, which is also a dialog's background, its light and dark
// shades, and an edit box's window colour.
QPalette stylePalette(QPalette palette)
{
    palette.setColor(QPalette::Button, kStyleFace);
    palette.setColor(QPalette::Window, kStyleFace);
    palette.setColor(QPalette::Light, kStyleLight);
    palette.setColor(QPalette::Shadow, kStyleDarkShadow);
    palette.setColor(QPalette::Base, kStyleWindow);
    return palette;
}

} // namespace

void configureApplication()
{
    // QApplication takes the C library's locale from the environment; the
    // program's numbers never go through it, and nothing else may either.
    std::setlocale(LC_NUMERIC, "C");

    QStyle *style = QStyleFactory::create(QStringLiteral("Windows"));
    if (style != nullptr) {
        QApplication::setStyle(style);
        QApplication::setPalette(stylePalette(style->standardPalette()));
    }

    watchRegionalSettings();
    loadWindowFont();
    QApplication::setFont(windowFont(kDefaultFontHeight));

    setApplicationTitle(applicationTitleFor(QCoreApplication::applicationFilePath()));
    QGuiApplication::setDesktopFileName(QStringLiteral("varianza"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/varianza/resources/varianza-icon.png")));
}

int run(int &argc, char **argv)
{
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;

    varianza::initFloatingPointMode();

    // Qt scales the whole window by the screen's device-pixel ratio, as
    // today's desktops scale a program of the window's age: controls, fonts
    // and the window itself grow together, by the exact ratio, and stay sharp.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    DisplayConnection display;
    QApplication app(argc, argv);
    display.reached();
    configureApplication();

    TForm1 form;
    Form1 = &form;
    new OuterSizeKeeper(&form);
    form.show();
    const int exitCode = QApplication::exec();
    Form1 = nullptr;
    return exitCode;
}

} // namespace varianza::ui
