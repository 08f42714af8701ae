#pragma once

// The tooltip of a result box: the box's text and what the result means, as
// a tooltip shows them, and under them the picture of how the sum reached
// the result (core/picture.h), drawn with QPainter in lines and text, so it
// is sharp at any scale. The window itself is unchanged: the tip is a
// tooltip window of its own, which comes up like Qt's (hovering) and from
// the keyboard (Ctrl+F1 on the focused box), and goes like it (the pointer
// leaving the box, a key, a click, the window losing the focus).
//
// The picture is decoration: assistive technology reads the explanation in
// words (the box's accessible description); the tip is a tooltip with the
// text as its name, and the picture gives it nothing more.

#include "core/picture.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QWidget>

namespace varianza::ui {

// The picture's font: the window's, at the picture's text size, scaled as
// the window's font is.
QFont pictureFont(const QFont &windowFont);

// Draws a picture into target, in the picture's font: one line of its text
// (the picture's look) is one unit of the picture, scaled down if the
// target is narrower.
void paintPicture(QPainter &painter, const varianza::Picture &picture, const QRectF &target, const QFont &font,
    const QPalette &palette);

// The size of a picture drawn in the picture's font, in device-independent
// pixels.
QSizeF pictureSize(const varianza::Picture &picture, const QFont &font);

// Where a label's text stands when drawn in a font at a point: its advance
// wide and its ascent and descent high.
QRectF labelRect(const varianza::PictureLabel &label, const QFontMetricsF &metrics, QPointF point);

// The colour an ink is drawn in against a tooltip's palette: its own on a
// pale tooltip; in a theme of light text on a dark tooltip (a high-contrast
// one), the palette's colour for its kind.
QColor inkColour(varianza::Ink ink, const QPalette &palette);

class ResultTip : public QWidget {
    Q_OBJECT

public:
    // Shows the tip for the box near a global position (the pointer's, or
    // the box's lower left corner from the keyboard), replacing any other.
    static void showFor(QWidget *box, const QPoint &globalPos, const QString &text, const varianza::Picture &picture);
    static void hideTip();
    // The tip on screen, or nullptr.
    static ResultTip *visibleTip();

    QString text() const { return m_text; }
    const varianza::Picture &picture() const { return m_picture; }
    QWidget *box() const { return m_box; }
    // Where the picture is drawn, in the tip's coordinates, and the font
    // its labels are drawn in.
    QRectF pictureRect() const;
    QFont pictureFont() const { return m_pictureFont; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ResultTip();
    void setContent(QWidget *box, const QString &text, const varianza::Picture &picture);

    QPointer<QWidget> m_box;
    QString m_text;
    varianza::Picture m_picture;
    QFont m_pictureFont;
};

} // namespace varianza::ui
