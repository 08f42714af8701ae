#include "controls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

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
