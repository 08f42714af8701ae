#include "resulttip.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace varianza::ui {

namespace {

// Room between the tip's border and its contents, and between the words and
// the picture, in pixels, as Qt's own tooltip keeps it.
constexpr int kMargin = 4;
constexpr int kSpacing = 6;

// How far below the pointer the tip comes up, as Qt's tooltip does.
constexpr QPoint kBelowThePointer {2, 16};

ResultTip *g_tip = nullptr;

QColor inkColour(varianza::Ink ink, const QPalette &palette)
{
    // Dark enough against a tooltip's pale background and told apart from
    // each other by more than their hue: the second curve is the lighter.
    switch (ink) {
    case varianza::Ink::First:
        return QColor(0x0B, 0x4F, 0x9E);
    case varianza::Ink::Second:
        return QColor(0xB3, 0x47, 0x00);
    case varianza::Ink::Exact:
        return QColor(0x55, 0x55, 0x55);
    case varianza::Ink::Axis:
    case varianza::Ink::Note:
        break;
    }
    return palette.color(QPalette::ToolTipText);
}

} // namespace

QSizeF pictureSize(const varianza::Picture &picture, const QFont &font)
{
    const qreal em = QFontMetricsF(font).height();
    return {picture.width * em, picture.height * em};
}

void paintPicture(QPainter &painter, const varianza::Picture &picture, const QRectF &target, const QFont &font,
    const QPalette &palette)
{
    if (picture.width <= 0 || picture.height <= 0)
        return;
    const QFontMetricsF metrics(font);
    const qreal em = std::min({metrics.height(), target.width() / picture.width, target.height() / picture.height});
    const auto at = [&](const varianza::PicturePoint &point) {
        return QPointF(target.left() + point.x * em, target.top() + point.y * em);
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const varianza::PictureLine &line : picture.lines) {
        if (line.points.empty())
            continue;
        const bool curve = line.ink == varianza::Ink::First || line.ink == varianza::Ink::Second;
        // Axes and levels at least one device pixel wide, on whole pixels
        // where they are straight, so that they stay sharp at every scale.
        const qreal width = curve && !line.dashed ? em * 0.14 : std::max<qreal>(1.0, std::round(em * 0.07));
        QPen pen(inkColour(line.ink, palette), width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        if (line.dashed)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        const auto place = [&](const varianza::PicturePoint &point) {
            if (curve)
                return at(point);
            // The middle of a device pixel for an odd width.
            const qreal ratio = painter.device()->devicePixelRatioF();
            const qreal half = static_cast<int>(width * ratio) % 2 == 1 ? 0.5 : 0.0;
            const QPointF exact = at(point);
            return QPointF(
                (std::floor(exact.x() * ratio) + half) / ratio, (std::floor(exact.y() * ratio) + half) / ratio);
        };
        QPainterPath path(place(line.points.front()));
        for (std::size_t i = 1; i < line.points.size(); ++i)
            path.lineTo(place(line.points[i]));
        painter.drawPath(path);
    }
    // Text at the font's size, whatever the scale of the lines: a picture
    // squeezed into a narrow target keeps its labels readable.
    QFont scaled = font;
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * em / metrics.height());
    else
        scaled.setPixelSize(std::max(1, qRound(font.pixelSize() * em / metrics.height())));
    painter.setFont(scaled);
    const QFontMetricsF scaledMetrics(scaled);
    for (const varianza::PictureLabel &label : picture.labels) {
        const QString text = QString::fromLatin1(label.text.data(), static_cast<qsizetype>(label.text.size()));
        const qreal width = scaledMetrics.horizontalAdvance(text);
        QPointF point = at(label.at);
        if (label.anchor == varianza::Anchor::Middle)
            point.rx() -= width / 2;
        else if (label.anchor == varianza::Anchor::End)
            point.rx() -= width;
        point.ry() += (scaledMetrics.ascent() - scaledMetrics.descent()) / 2;
        painter.setPen(inkColour(label.ink, palette));
        painter.drawText(point, text);
    }
    painter.restore();
}

ResultTip::ResultTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    qApp->installEventFilter(this);
}

void ResultTip::showFor(QWidget *box, const QPoint &globalPos, const QString &text, const varianza::Picture &picture)
{
    QToolTip::hideText();
    if (g_tip == nullptr)
        g_tip = new ResultTip;
    g_tip->setContent(box, text, picture);

    // Below the point, moved left or up to stay on its screen.
    const QScreen *screen = QGuiApplication::screenAt(globalPos);
    QPoint position = globalPos + kBelowThePointer;
    if (screen != nullptr) {
        const QRect room = screen->availableGeometry();
        if (position.x() + g_tip->width() > room.right())
            position.setX(std::max(room.left(), room.right() - g_tip->width()));
        if (position.y() + g_tip->height() > room.bottom())
            position.setY(std::max(room.top(), globalPos.y() - g_tip->height() - 4));
    }
    g_tip->move(position);
    g_tip->show();
    g_tip->raise();
    g_tip->update();
}

void ResultTip::hideTip()
{
    if (g_tip == nullptr)
        return;
    ResultTip *tip = g_tip;
    g_tip = nullptr;
    qApp->removeEventFilter(tip);
    tip->hide();
    tip->deleteLater();
}

ResultTip *ResultTip::visibleTip()
{
    return g_tip != nullptr && g_tip->isVisible() ? g_tip : nullptr;
}

void ResultTip::setContent(QWidget *box, const QString &text, const varianza::Picture &picture)
{
    m_box = box;
    m_text = text;
    m_picture = picture;
    m_pictureFont = box->window()->font();
    // The tip is a tooltip with its words as its name; the picture adds
    // nothing a screen reader would read.
    setAccessibleName(text);

    const QFontMetrics metrics(font());
    const QRect words = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextExpandTabs, text);
    const QSizeF drawn = m_picture.lines.empty() ? QSizeF() : pictureSize(m_picture, m_pictureFont);
    const int width = std::max(words.width(), qCeil(drawn.width())) + 2 * kMargin;
    const int height = words.height() + (drawn.isEmpty() ? 0 : kSpacing + qCeil(drawn.height())) + 2 * kMargin;
    resize(width, height);
}

QRectF ResultTip::pictureRect() const
{
    const QSizeF drawn = m_picture.lines.empty() ? QSizeF() : pictureSize(m_picture, m_pictureFont);
    return {QPointF(kMargin, height() - kMargin - drawn.height()), drawn};
}

void ResultTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter, this);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setFont(font());
    painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
        Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop, m_text);
    paintPicture(painter, m_picture, pictureRect(), m_pictureFont, palette());
}

bool ResultTip::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Ctrl+F1 is the box's own: it brings the tip up and takes it down;
        // a modifier alone is the start of a key, not one.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool modifier = key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift || key->key() == Qt::Key_Alt
            || key->key() == Qt::Key_Meta || key->key() == Qt::Key_AltGr;
        if (!modifier && !(key->key() == Qt::Key_F1 && key->modifiers() == Qt::ControlModifier))
            hideTip();
        break;
    }
    case QEvent::Leave:
    case QEvent::FocusOut:
    case QEvent::Hide:
        // The box's own: the pointer leaving it, its focus, its hiding.
        if (watched == m_box)
            hideTip();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
        hideTip();
        break;
    default:
        break;
    }
    return false;
}

} // namespace varianza::ui
