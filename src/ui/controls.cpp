#include "controls.h"

#include "resulttip.h"
#include "textunits.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <algorithm>

namespace varianza::ui {

namespace {

// QLineEdit keeps 2 pixels between its contents rectangle and the text on
// the left and right and 1 pixel above it; negative margins take them back.
constexpr int kLineEditHorizontalMargin = 2;
constexpr int kLineEditVerticalMargin = 1;

} // namespace

EditBox::EditBox(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextMargins(-kLineEditHorizontalMargin, -kLineEditVerticalMargin, -kLineEditHorizontalMargin, 0);
    // QLineEdit reports its text cursor as moved the first time it places
    // it, which without this is when the box first gets the focus: a screen
    // reader then takes the box as focused before the focus itself is
    // reported, and reads nothing of it. The cursor stays where it is.
    setCursorPosition(0);
}

void EditBox::keyPressEvent(QKeyEvent *event)
{
    // Ctrl with the arrows moves by the words a screen reader reads, so that
    // it reads a number whole where the cursor lands: Qt's own words part
    // "0,5" at its separator. With Shift the selection follows the cursor.
    static constexpr struct {
        QKeySequence::StandardKey key;
        bool forward;
        bool select;
    } kWordMoves[] = {
        {QKeySequence::MoveToNextWord, true, false},
        {QKeySequence::MoveToPreviousWord, false, false},
        {QKeySequence::SelectNextWord, true, true},
        {QKeySequence::SelectPreviousWord, false, true},
    };
    for (const auto &move : kWordMoves) {
        if (!event->matches(move.key))
            continue;
        const int from = cursorPosition();
        const int to = wordMoveTarget(text(), from, move.forward);
        // A move of no steps still ends a selection, as any move does.
        if (to >= from)
            cursorForward(move.select, to - from);
        else
            cursorBackward(move.select, from - to);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

int EditBox::wordMoveTarget(const QString &text, int from, bool forward)
{
    const int count = static_cast<int>(text.size());
    if (forward) {
        // The start of the next word, or the end of the text.
        return from >= count ? count : textUnit(text, from, QAccessible::WordBoundary, TextSide::At).end;
    }
    // The start of the word the cursor is in or just after.
    return from <= 0 ? 0 : textUnit(text, from - 1, QAccessible::WordBoundary, TextSide::At).start;
}

void EditBox::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // With the margins taken back, QLineEdit's clip reaches into the border
    // and a text wider than the box would draw over it: draw the border again.
    QStyleOptionFrame option;
    initStyleOption(&option);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameLineEdit, &option, &painter, this);
}

int EditBox::frameAllowance() const
{
    // The text's room is the frame's inside: the negative margins take back
    // exactly what QLineEdit keeps beside the text.
    QStyleOptionFrame option;
    initStyleOption(&option);
    return width() - style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width();
}

ResultEditBox::ResultEditBox(QWidget *parent)
    : EditBox(parent)
{
    connect(this, &QLineEdit::textChanged, this, &QWidget::setToolTip);
    // A text of the user's own is no longer the result explained.
    connect(this, &QLineEdit::textEdited, this, [this] { setExplanation(QString()); });
}

void ResultEditBox::setExplanation(const QString &explanation)
{
    // The explanation is kept as the box's accessible description, which Qt
    // announces at every setting, even of the same text.
    if (explanation != accessibleDescription())
        setAccessibleDescription(explanation);
    if (explanation.isEmpty()) {
        m_picture = {};
        if (ResultTip *tip = ResultTip::visibleTip(); tip != nullptr && tip->box() == this)
            ResultTip::hideTip();
    }
}

void ResultEditBox::setPicture(const varianza::Picture &picture)
{
    m_picture = picture;
}

void ResultEditBox::showTip(const QPoint &globalPos)
{
    if (toolTip().isEmpty())
        return;
    if (accessibleDescription().isEmpty()) {
        // A text of the user's own: the plain tooltip, as for any box.
        ResultTip::hideTip();
        QToolTip::showText(globalPos, toolTip(), this, QRect(), toolTipDuration());
        return;
    }
    ResultTip::showFor(this, globalPos, toolTip() + QLatin1Char('\n') + accessibleDescription(), m_picture);
}

void ResultEditBox::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+F1 brings the tooltip up under the box, and takes it down again.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::ControlModifier) {
        const ResultTip *tip = ResultTip::visibleTip();
        if (tip != nullptr && tip->box() == this)
            ResultTip::hideTip();
        else
            showTip(mapToGlobal(QPoint(0, height())) - QPoint(2, 16) + QPoint(0, 2));
        event->accept();
        return;
    }
    EditBox::keyPressEvent(event);
}

bool ResultEditBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // The tooltip property keeps the text alone; the tooltip that comes
        // up adds the explanation and the picture under it.
        if (!accessibleDescription().isEmpty() && !toolTip().isEmpty()) {
            showTip(static_cast<QHelpEvent *>(event)->globalPos());
            return true;
        }
        break;
    case QEvent::HideToParent:
        // Hidden results are stale: nothing may describe them any more.
        setExplanation(QString());
        break;
    default:
        break;
    }
    return EditBox::event(event);
}

void ResultEditBox::setLaidOut(int rightLimit)
{
    m_laidOutRect = geometry();
    m_laidOutFont = font();
    m_rightLimit = std::max(rightLimit, m_laidOutRect.x() + m_laidOutRect.width());
    m_frameAllowance = frameAllowance();
}

void ResultEditBox::showResult(const QString &text)
{
    setText(text);
    const int widest = m_rightLimit - m_laidOutRect.x();
    QFont fitting = m_laidOutFont;
    int width = widthFor(fitting);
    while (width > widest && fitting.pixelSize() > 1) {
        fitting.setPixelSize(fitting.pixelSize() - 1);
        width = widthFor(fitting);
    }
    setFont(fitting);
    setGeometry(
        m_laidOutRect.x(), m_laidOutRect.y(), std::clamp(width, m_laidOutRect.width(), widest), m_laidOutRect.height());
    // A new text is shown from its start, as a freshly written edit box does.
    setCursorPosition(0);
}

int ResultEditBox::widthFor(const QFont &font) const
{
    // The text's advance, rounded as QLineEdit rounds it. A text that fills
    // its room exactly is drawn whole; with the text cursor at its end,
    // QLineEdit shifts it by the cursor's one pixel, into the first
    // character's side bearing.
    return qRound(QFontMetricsF(font).horizontalAdvance(text())) + m_frameAllowance;
}

void ResultEditBox::focusOutEvent(QFocusEvent *event)
{
    EditBox::focusOutEvent(event);
    // Leaving the window or opening the context menu keeps the box's place
    // in its text, as it keeps the selection.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        setCursorPosition(0);
}

PushButton::PushButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

void PushButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace varianza::ui
