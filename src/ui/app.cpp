#include "ui/app.h"

#include "core/errors.h"
#include "core/fpenv.h"
#include "core/numtext.h"
#include "ui/scaling.h"
#include "ui/startup.h"
#include "ui/varianza.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWindow>

#include <array>
#include <clocale>
#include <cstdlib>
#include <exception>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace varianza::ui {

namespace {

const QString kFontFamily = QStringLiteral("Liberation Sans");
// Where Debian's fonts-liberation2 (and the older fonts-liberation) put it,
// for systems where fontconfig does not list it.
const QStringList kFontFiles {
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf"),
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf"),
};

// Kept here rather than as Qt's application display name, which Qt would
// append to every window title on X11 and Wayland.
QString &titleStorage()
{
    static QString title;
    return title;
}

void loadWindowFont()
{
    if (QFontDatabase::families().contains(kFontFamily))
        return;
    for (const QString &file : kFontFiles) {
        if (QFileInfo::exists(file))
            QFontDatabase::addApplicationFont(file);
    }
    if (!QFontDatabase::families().contains(kFontFamily)) {
        qWarning("varianza: the font \"Liberation Sans\" is missing (Debian package fonts-liberation2); "
                 "the window's captions are drawn in \"%s\" and may not fit their places",
            qPrintable(QFontInfo(windowFont(kDefaultFontHeight)).family()));
    }
}

// Re-reads the decimal separator whenever the system announces a change of
// its regional settings to the application.
class LocaleWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
            loadDecimalSeparator();
        return false;
    }
};

// Gives the window its stored outer size once the window manager has put a
// frame around it; without a frame the client area keeps that size.
class OuterSizeKeeper : public QObject {
public:
    explicit OuterSizeKeeper(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
        // Some window managers announce the frame only after the window is
        // mapped, without a move or resize to follow.
        for (const int delay : {0, 100, 300, 1000})
            QTimer::singleShot(delay, this, [this] { fit(); });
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

QString titleFromExecutablePath(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitleFor(const QString &executablePath)
{
    const QString title = titleFromExecutablePath(executablePath);
    return title.left(1).toUpper() + title.mid(1);
}

QString applicationTitle()
{
    return titleStorage();
}

void setApplicationTitle(const QString &title)
{
    titleStorage() = title;
}

char separatorFromLocaleText(std::string_view decimalPoint, const char *codeset)
{
    // No transliteration: a character Latin-1 lacks fails the conversion.
    iconv_t converter = iconv_open("ISO-8859-1", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return '.';
    std::string input(decimalPoint);
    char *in = input.data();
    std::size_t inLeft = input.size();
    // Room for two characters, to tell one from more than one.
    std::array<char, 2> output {};
    char *out = output.data();
    std::size_t outLeft = output.size();
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)
        && iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted || inLeft != 0 || out - output.data() != 1)
        return '.';
    return output[0];
}

char localeDecimalSeparator(const char *localeName)
{
    // The locale's own character set, not the one of the program's locale,
    // says how its separator is written.
    const locale_t locale = newlocale(LC_CTYPE_MASK | LC_NUMERIC_MASK, localeName, locale_t {});
    if (locale == locale_t {})
        return '.';
    const char separator = separatorFromLocaleText(nl_langinfo_l(RADIXCHAR, locale), nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return separator;
}

std::string userNumericLocale()
{
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

void loadDecimalSeparator()
{
    varianza::setDecimalSeparator(localeDecimalSeparator(userNumericLocale().c_str()));
}

QFont windowFont(int pixelHeight)
{
    QFont font(kFontFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

void configureApplication(QApplication &app)
{
    // QApplication takes the C library's locale from the environment; the
    // program's numbers never go through it, and nothing else may either.
    std::setlocale(LC_NUMERIC, "C");

    QStyle *style = QStyleFactory::create(QStringLiteral("Windows"));
    if (style != nullptr) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }

    loadWindowFont();
    QApplication::setFont(windowFont(kDefaultFontHeight));

    setApplicationTitle(applicationTitleFor(QCoreApplication::applicationFilePath()));
    QGuiApplication::setDesktopFileName(QStringLiteral("varianza"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/varianza/resources/varianza-icon.png")));
    app.installEventFilter(new LocaleWatcher(&app));
}

void showErrorBox(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, errorBoxParent());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void runGuarded(const std::function<void()> &handler) noexcept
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
    showErrorBox(message + QLatin1Char('.'));
}

int run(int &argc, char **argv)
{
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;

    varianza::initFloatingPointMode();
    loadDecimalSeparator();

    // Qt scales the whole window by the screen's device-pixel ratio, as
    // today's desktops scale a program of the window's age: controls, fonts
    // and the window itself grow together, by the exact ratio, and stay sharp.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    DisplayConnection display;
    QApplication app(argc, argv);
    display.reached();
    configureApplication(app);

    TForm1 form;
    Form1 = &form;
    new OuterSizeKeeper(&form);
    form.show();
    const int exitCode = QApplication::exec();
    Form1 = nullptr;
    return exitCode;
}

} // namespace varianza::ui
