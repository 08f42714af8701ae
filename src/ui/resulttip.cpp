#include "resulttip.h"

#include "scaling.h"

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

// Room between the tip's border and its contents, in pixels, as Qt's own
// tooltip keeps it.
constexpr int kMargin = 4;

// How far below the pointer the tip comes up, as Qt's tooltip does.
constexpr QPoint kBelowThePointer {2, 16};

ResultTip *g_tip = nullptr;

// WCAG's relative luminance of a colour, 0 to 1, and the contrast ratio
// of two colours, 1 to 21.
qreal luminance(const QColor &colour)
{
    const auto linear
        = [](qreal channel) { return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a line or label needs against the tooltip's background to be seen:
// the contrast WCAG asks of a graphic.
constexpr qreal kEnoughContrast = 3.0;

} // namespace

QColor inkColour(varianza::Ink ink, const QPalette &palette)
{
    const varianza::InkLook &look = varianza::inkLook(ink);
    const QColor text = palette.color(QPalette::ToolTipText);
    const QColor background = palette.color(QPalette::ToolTipBase);
    // The inks' own colours are for a tooltip of dark text on a pale
    // background. A theme of light text on a dark one (a high-contrast
    // theme) has its own colours for each kind, as the page's forced
    // colours do: the text's, a link's, the selection's, a disabled text's,
    // a visited link's; one that would not be seen gives way to the text's.
    if (luminance(background) >= luminance(text))
        return look.ownColour ? QColor(look.rgb[0], look.rgb[1], look.rgb[2]) : text;
    QColor system = text;
    switch (look.system) {
    case varianza::SystemInk::Link:
        system = palette.color(QPalette::Link);
        break;
    case varianza::SystemInk::Highlight:
        system = palette.color(QPalette::Highlight);
        break;
    case varianza::SystemInk::Grey:
        system = palette.color(QPalette::Disabled, QPalette::Text);
        break;
    case varianza::SystemInk::Visited:
        system = palette.color(QPalette::LinkVisited);
        break;
    case varianza::SystemInk::Text:
        break;
    }
    return contrast(system, background) >= kEnoughContrast ? system : text;
}

QFont pictureFont(const QFont &windowFont)
{
    // The picture's text size, scaled as the window's font is.
    const qreal scale = windowFont.pixelSize() > 0 ? windowFont.pixelSize() / qreal(kDefaultFontHeight) : 1.0;
    QFont font = windowFont;
    font.setPixelSize(std::max(1, qRound(varianza::kPictureTextSize * scale)));
    return font;
}

QSizeF pictureSize(const varianza::Picture &picture, const QFont &font)
{
    const qreal em = font.pixelSize() * varianza::kPictureLine;
    return {picture.width * em, picture.height * em};
}

void paintPicture(QPainter &painter, const varianza::Picture &picture, const QRectF &target, const QFont &font,
    const QPalette &palette)
{
    if (picture.width <= 0 || picture.height <= 0)
        return;
    const qreal line = font.pixelSize() * varianza::kPictureLine;
    const qreal em = std::min({line, target.width() / picture.width, target.height() / picture.height});
    const auto at = [&](const varianza::PicturePoint &point) {
        return QPointF(target.left() + point.x * em, target.top() + point.y * em);
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const varianza::PictureLine &drawn : picture.lines) {
        if (drawn.points.empty())
            continue;
        const varianza::InkLook &look = varianza::inkLook(drawn.ink);
        // The thin lines (axes and levels) at least one device pixel wide,
        // on whole pixels where they are straight, so that they stay sharp
        // at every scale; the curves as wide as the look says.
        const bool thin = look.width < 0.1;
        const qreal width = thin ? std::max<qreal>(1.0, std::round(em * look.width)) : em * look.width;
        QPen pen(inkColour(drawn.ink, palette), width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        if (look.dash[0] > 0.0)
            pen.setDashPattern({look.dash[0] * em / width, look.dash[1] * em / width});
        painter.setPen(pen);
        const auto place = [&](const varianza::PicturePoint &point) {
            if (!thin)
                return at(point);
            // The middle of a device pixel for an odd width.
            const qreal ratio = painter.device()->devicePixelRatioF();
            const qreal half = static_cast<int>(width * ratio) % 2 == 1 ? 0.5 : 0.0;
            const QPointF exact = at(point);
            return QPointF(
                (std::floor(exact.x() * ratio) + half) / ratio, (std::floor(exact.y() * ratio) + half) / ratio);
        };
        QPainterPath path(place(drawn.points.front()));
        for (std::size_t i = 1; i < drawn.points.size(); ++i)
            path.lineTo(place(drawn.points[i]));
        painter.drawPath(path);
    }
    // The text a line high, as the look says, whatever the scale of the
    // lines: a picture squeezed into a narrow target keeps its labels
    // readable.
    QFont scaled = font;
    scaled.setPixelSize(std::max(1, qRound(em / varianza::kPictureLine)));
    painter.setFont(scaled);
    const QFontMetricsF metrics(scaled);
    for (const varianza::PictureLabel &label : picture.labels) {
        const QRectF box = labelRect(label, metrics, at(label.at));
        painter.setPen(inkColour(label.ink, palette));
        painter.drawText(QPointF(box.left(), box.top() + metrics.ascent()),
            QString::fromLatin1(label.text.data(), static_cast<qsizetype>(label.text.size())));
    }
    painter.restore();
}

QRectF labelRect(const varianza::PictureLabel &label, const QFontMetricsF &metrics, QPointF point)
{
    const qreal width
        = metrics.horizontalAdvance(QString::fromLatin1(label.text.data(), static_cast<qsizetype>(label.text.size())));
    if (label.anchor == varianza::Anchor::Middle)
        point.rx() -= width / 2;
    else if (label.anchor == varianza::Anchor::End)
        point.rx() -= width;
    // Placed by the middle of its height.
    return {
        point.x(), point.y() - (metrics.ascent() + metrics.descent()) / 2, width, metrics.ascent() + metrics.descent()};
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
    m_pictureFont = varianza::ui::pictureFont(box->window()->font());
    // The tip is a tooltip with its words as its name; the picture adds
    // nothing a screen reader would read.
    setAccessibleName(text);

    const QFontMetrics metrics(font());
    const QRect words = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextExpandTabs, text);
    const QSizeF drawn = m_picture.lines.empty() ? QSizeF() : pictureSize(m_picture, m_pictureFont);
    const int width = std::max(words.width(), qCeil(drawn.width())) + 2 * kMargin;
    const int height = words.height()
        + (drawn.isEmpty() ? 0
                           : qRound(varianza::kPictureGap * m_pictureFont.pixelSize() / varianza::kPictureTextSize)
                    + qCeil(drawn.height()))
        + 2 * kMargin;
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
