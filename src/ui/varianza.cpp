#include "ui/varianza.h"

#include "ui/controls.h"
#include "ui/cursors.h"
#include "ui/errorbox.h"
#include "ui/font.h"
#include "ui/locale.h"
#include "ui/press.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>
#include <variant>

TForm1 *Form1 = nullptr;

namespace {

using varianza::ui::ScaleRatio;

enum FontStyle : unsigned {
    kPlain = 0,
    kBold = 1U << 0,
    kItalic = 1U << 1,
    kUnderline = 1U << 2,
};

// One control of the stored layout, in pixels at 96 pixels per inch.
struct Layout {
    QRect rect;
    int fontHeight;
    unsigned fontStyle;
    QColor textColor;
    QColor background; // invalid: the control's own (edit box: the window colour; button: the button face)
};

using varianza::ui::EditBox;
using varianza::ui::PushButton;
using varianza::ui::ResultEditBox;

// Where the window keeps a control: one of its members, of the control's
// kind.
using ControlMember
    = std::variant<QLabel * TForm1::*, EditBox * TForm1::*, ResultEditBox * TForm1::*, PushButton * TForm1::*>;

// One stored control: where it is kept, its name (the program's own, which
// it carries as its object name), its caption and its layout.
struct StoredControl {
    ControlMember member;
    const char *name;
    const char *caption; // UTF-8; empty for an edit box
    Layout layout;
};

// An edit box of the stored window, the label in front of it and the name
// of its quantity in the window's notation.
struct StoredBox {
    ControlMember box;
    QLabel *TForm1::*label;
    const char *spokenName;
};

// The window's caption and position, its colours, every control in the
// stored order (which is also the order in which overlapping controls cover
// each other; what each is for is said where TForm1 declares it), the boxes'
// names, the tab order and the labels that say what the window is for: the
// table the build writes from the window's description, src/window.json,
// which the page is made from too.
#include "stored_window.inc"

static_assert(std::size(kStoredBoxes) == 1 + varianza::kResultBoxes.size(), "the entry and the result boxes");

// The stored boxes after the entry: the result boxes, in the order of
// varianza::kResultBoxes.
const StoredBox &storedResult(std::size_t index)
{
    return kStoredBoxes[1 + index];
}

ResultEditBox *TForm1::*resultMember(std::size_t index)
{
    return std::get<ResultEditBox * TForm1::*>(storedResult(index).box);
}

// The control a member of the window holds.
QWidget *widgetOf(const TForm1 &form, const ControlMember &member)
{
    return std::visit([&form](auto stored) -> QWidget * { return form.*stored; }, member);
}

QFont controlFont(const Layout &layout, ScaleRatio scaling)
{
    QFont font = varianza::ui::windowFont(scaling.scaled(layout.fontHeight));
    font.setBold((layout.fontStyle & kBold) != 0);
    font.setItalic((layout.fontStyle & kItalic) != 0);
    font.setUnderline((layout.fontStyle & kUnderline) != 0);
    return font;
}

// Font, place and colours of a control; returns the scaled rectangle.
QRect place(QWidget *control, const Layout &layout, ScaleRatio scaling, QPalette::ColorRole backgroundRole,
    QPalette::ColorRole textRole)
{
    control->setFont(controlFont(layout, scaling));
    const QRect rect = scaling.scaled(layout.rect);
    control->setGeometry(rect);
    QPalette palette = control->palette();
    palette.setColor(textRole, layout.textColor);
    if (layout.background.isValid())
        palette.setColor(backgroundRole, layout.background);
    control->setPalette(palette);
    return rect;
}

// The screen's resolution as the window's layout understands it: its
// logical resolution, 96 at every desktop scale that Qt itself applies.
int primaryScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : varianza::ui::kStoredPixelsPerInch;
}

ScaleRatio scalingFor(int screenDpi)
{
    using namespace varianza::ui;
    const int atScreen = QFontMetrics(windowFont(defaultFontHeightAt(screenDpi))).height();
    const int atStored = QFontMetrics(windowFont(kDefaultFontHeight)).height();
    return creationScaling(screenDpi, measuredTextHeight(atScreen, atStored));
}

// The wait pointer while a press reads its entry; the press keeps it up
// while its series are summed.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(varianza::ui::kWaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString fromBytes(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : TForm1(primaryScreenDpi(), parent)
{
}

TForm1::TForm1(int screenDpi, QWidget *parent)
    : QWidget(parent)
    , m_scaling(scalingFor(screenDpi))
    , m_scrollArea(new QScrollArea(this))
    , m_page(new QWidget)
    , m_press(new varianza::ui::Press(m_guard, this))
    , m_separator(varianza::ui::userDecimalSeparator())
{
    varianza::ui::installAccessibleInterfaces(staticMetaObject);
    setWindowTitle(kCaption);
    setFont(varianza::ui::windowFont(varianza::ui::defaultFontHeightAt(screenDpi)));
    paintBackground();
    createControls();
    orderTabs();
    m_resultsNotice = varianza::ui::describeForAssistiveTechnology(accessibleWindow());
    connectHandlers();

    move(kPosition);
    resize(varianza::ui::kOuterSize);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::paintBackground()
{
    // The window's background is the style's application-workspace colour
    // (QMdiArea's background).
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, varianza::ui::kStyleWorkspace);
    setPalette(palette);
    setAutoFillBackground(true);
}

void TForm1::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->setWidgetResizable(false);

    const auto makeLabel = [this](const StoredControl &stored) {
        const QString text = QString::fromUtf8(stored.caption);
        auto *label = new QLabel(text, m_page);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->setMargin(0);
        label->setIndent(0);
        label->setAutoFillBackground(true);
        const QRect rect = place(label, stored.layout, m_scaling, QPalette::Window, QPalette::WindowText);
        if (!m_scaling.isIdentity()) {
            // A label whose font changed measures itself anew: as wide as its
            // widest line and as high as its lines, wrapped at its width.
            const QRect measured = label->fontMetrics().boundingRect(
                QRect(0, 0, rect.width(), QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            label->resize(measured.size());
        }
        return label;
    };
    const auto makeButton = [this](const StoredControl &stored) {
        auto *button = new PushButton(QString::fromUtf8(stored.caption), m_page);
        place(button, stored.layout, m_scaling, QPalette::Button, QPalette::ButtonText);
        return button;
    };
    const auto makeEdit = [this]<class Box>(const StoredControl &stored, Box *) {
        auto *edit = new Box(m_page);
        place(edit, stored.layout, m_scaling, QPalette::Base, QPalette::Text);
        return edit;
    };

    for (const StoredControl &stored : kStoredControls) {
        std::visit(
            [&](auto member) {
                using Control = std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
                Control *control = nullptr;
                if constexpr (std::is_same_v<Control, QLabel>)
                    control = makeLabel(stored);
                else if constexpr (std::is_same_v<Control, PushButton>)
                    control = makeButton(stored);
                else
                    control = makeEdit(stored, control);
                control->setObjectName(QLatin1String(stored.name));
                this->*member = control;
            },
            stored.member);
    }

    // The entry takes a text of any length, pasted or typed: the press reads
    // it whole, however long (QLineEdit would cut it at 32767 characters).
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Button1->setCursor(varianza::ui::helpSelectCursor());
    Button2->setCursor(varianza::ui::horizontalSplitCursor());

    // The page reaches from the client area's corner to the controls' far
    // edges; a smaller client area scrolls it.
    const QRect extent = m_page->childrenRect();
    m_page->resize(extent.x() + extent.width(), extent.y() + extent.height());
    m_scrollArea->setWidget(m_page);
    // A result too long for its box widens it up to the page's right edge,
    // where nothing stands beside it.
    for (std::size_t i = 0; i < varianza::kResultBoxes.size(); ++i)
        (this->*resultMember(i))->setLaidOut(m_page->width());
}

void TForm1::orderTabs()
{
    for (std::size_t i = 1; i < std::size(kTabOrder); ++i)
        setTabOrder(widgetOf(*this, kTabOrder[i - 1]), widgetOf(*this, kTabOrder[i]));
}

void TForm1::connectHandlers()
{
    connect(Edit1, &QLineEdit::textChanged, this, guarded(&TForm1::Edit1Change));
    connect(Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
}

std::function<void()> TForm1::guarded(void (TForm1::*handler)())
{
    return [this, handler] { m_guard.run([this, handler] { (this->*handler)(); }); };
}

TForm1::~TForm1() = default;

void TForm1::Button2Click()
{
    QCoreApplication::exit(0);
}

void TForm1::Button1Click()
{
    // A click held during a press comes after it; a press asked for in
    // another way meanwhile (by assistive technology, say) waits its turn
    // the same way.
    if (m_press->isRunning()) {
        m_press->afterPress(guarded(&TForm1::Button1Click));
        return;
    }
    const WaitCursor wait;
    const varianza::PreparedPress prepared = varianza::preparePress(*this, m_separator);
    m_press->start([p = prepared.p] { return varianza::computeResults(p); },
        [this, separator = prepared.separator](const varianza::ResultTriple &results) {
            varianza::showResults(*this, results, separator);
            varianza::ui::announceResults(accessibleWindow());
        });
}

varianza::ui::AccessibleWindow TForm1::accessibleWindow()
{
    const auto named = [this](const StoredBox &stored) {
        return varianza::ui::NamedBox {this->*stored.label,
            qobject_cast<varianza::ui::EditBox *>(widgetOf(*this, stored.box)), QString::fromUtf8(stored.spokenName)};
    };
    // The window's purpose in the words of its labels, with the range of p.
    QStringList purpose;
    for (QLabel *TForm1::*label : kPurpose)
        purpose.append((this->*label)->text());
    decltype(varianza::ui::AccessibleWindow::results) results {};
    static_assert(std::tuple_size_v<decltype(results)> == varianza::kResultBoxes.size(), "one for each result box");
    for (std::size_t i = 0; i < results.size(); ++i)
        results[i] = named(storedResult(i));
    return {this, named(kStoredBoxes[0]), results, Button1, purpose.join(QLatin1Char(' ')), m_resultsNotice};
}

void TForm1::setDecimalSeparator(char separator)
{
    m_separator = separator;
}

void TForm1::changeEvent(QEvent *event)
{
    // The application hands a change of the regional settings on to its
    // windows; the next press reads and writes with the new separator.
    if (event->type() == QEvent::LocaleChange)
        m_separator = varianza::ui::userDecimalSeparator();
    QWidget::changeEvent(event);
}

void TForm1::Edit1Change()
{
    for (const varianza::ResultBox box : varianza::kResultBoxes)
        setResultVisible(box, false);
}

std::string TForm1::entryText() const
{
    const QByteArray bytes = Edit1->text().toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void TForm1::setEntryText(std::string_view text)
{
    if (entryText() == text)
        return;
    // QLineEdit announces the change before setText returns.
    Edit1->setText(fromBytes(text));
    Edit1->setCursorPosition(0);
}

void TForm1::setResultVisible(varianza::ResultBox box, bool visible)
{
    QWidget *edit = resultBox(box);
    if (edit->isHidden() != visible)
        return;
    // Qt would pass the focus on to the next control; the window keeps none.
    if (!visible && edit->hasFocus())
        edit->clearFocus();
    edit->setVisible(visible);
}

void TForm1::setResultText(varianza::ResultBox box, std::string_view text)
{
    resultBox(box)->showResult(fromBytes(text));
}

void TForm1::setResultExplanation(varianza::ResultBox box, std::string_view text)
{
    resultBox(box)->setExplanation(fromBytes(text));
}

void TForm1::setResultPicture(varianza::ResultBox box, const varianza::Picture &picture)
{
    resultBox(box)->setPicture(picture);
}

varianza::ui::ResultEditBox *TForm1::resultBox(varianza::ResultBox box) const
{
    return this->*resultMember(static_cast<std::size_t>(box));
}
