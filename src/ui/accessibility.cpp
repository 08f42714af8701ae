#include "ui/accessibility.h"

#include "ui/controls.h"
#include "ui/resulttip.h"
#include "ui/spoken.h"
#include "ui/textunits.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace varianza::ui {

namespace {

// Qt shows a plain top-level widget as a filler; the window is a frame,
// which is what a screen reader names by its caption when it comes to the
// front. Qt takes the factory as a plain function, so the window's class
// is kept beside it, set once when the factory is installed.
const QMetaObject *g_windowClass = nullptr;

QAccessibleInterface *frameInterface(QObject *object)
{
    if (object == nullptr || object->metaObject() != g_windowClass)
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

// An edit box as Qt's own line edit shows it, except that its text is one
// run of attributes from its first character to its last. Qt 6.4 reports a
// run of no characters at every offset, and a screen reader that reads a
// value run by run then leaves out its last character ("3,3333" for
// "3,33333"). Its description is only the one given to it, in words: Qt
// would fall back on the tooltip, which for a result box repeats the value,
// and the explanation is given in the notation the tooltip shows.
class EditBoxInterface : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit EditBoxInterface(EditBox *box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(QString)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Value:
            return box()->text();
        case QAccessible::Description:
            return spokenForm(box()->accessibleDescription());
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    // The box is read by its own name: it does not name the label in front
    // of it, whose whole caption a screen reader would read in its place.
    // The label still names the box it labels.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        related.removeIf([](const auto &relation) { return relation.second & QAccessible::Label; });
        return related;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (box()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        state.selectableText = true;
        return state;
    }

    // Selection and text cursor: the line edit's own.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && box()->hasSelectedText()) {
            *startOffset = box()->selectionStart();
            *endOffset = box()->selectionEnd();
        }
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(box()->text().size()); }

    // The text is one line, left-aligned, drawn in the box's font: a
    // character starts where the text cursor would stand before it.
    QRect characterRect(int offset) const override
    {
        const QString character = text(offset, offset + 1);
        if (character.isEmpty())
            return QRect();
        const QFontMetrics metrics(box()->font());
        const QString text = box()->text();
        const QRect cursor = box()->textCursorRect();
        const int cursorX = cursor.center().x();
        const int x = cursorX + metrics.horizontalAdvance(text.left(offset))
            - metrics.horizontalAdvance(text.left(box()->cursorPosition()));
        const QRect local(
            x, cursor.center().y() - metrics.height() / 2, metrics.horizontalAdvance(character), metrics.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        box()->setCursorPosition(endIndex);
        box()->setCursorPosition(startIndex);
    }

    // The character, word, sentence or line at, before or after an offset,
    // which a screen reader asks for as the text cursor moves: answered by
    // the program itself, for every offset. Qt 6.4's own answer never
    // returns for a word or a sentence at the end of the text.
    QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType kind, int *startOffset, int *endOffset) const override
    {
        return unit(offset, kind, TextSide::Before, startOffset, endOffset);
    }
    QString textAtOffset(
        int offset, QAccessible::TextBoundaryType kind, int *startOffset, int *endOffset) const override
    {
        return unit(offset, kind, TextSide::At, startOffset, endOffset);
    }
    QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType kind, int *startOffset, int *endOffset) const override
    {
        return unit(offset, kind, TextSide::After, startOffset, endOffset);
    }

    // The whole text is one run, with the box's attributes, which a screen
    // reader takes from the box itself.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        *startOffset = 0;
        *endOffset = count;
        return QString();
    }

    // Editing through assistive technology, as Qt's line edit does it.
    void deleteText(int startOffset, int endOffset) override
    {
        box()->setText(box()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        box()->setText(box()->text().insert(offset, text));
        box()->setCursorPosition(offset + static_cast<int>(text.size()));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        box()->setText(box()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    EditBox *box() const { return static_cast<EditBox *>(widget()); }

    // -2 stands for the text cursor's position.
    QString unit(int offset, QAccessible::TextBoundaryType kind, TextSide side, int *startOffset, int *endOffset) const
    {
        const QString text = box()->text();
        const TextSpan span = textUnit(text, offset == -2 ? box()->cursorPosition() : offset, kind, side);
        *startOffset = span.start;
        *endOffset = span.end;
        return span.start == -1 ? QString() : text.mid(span.start, span.end - span.start);
    }
};

} // namespace

// The window's notification of the results. It shows nothing on the screen.
// On AT-SPI it is a notification whose name is the results with their
// names, reported as appearing after each press and as gone when the
// results are hidden; screen readers speak a notification when it appears,
// without asking and wherever the focus is. On UI Automation the window
// raises each announcement as a notification of its own, which a screen
// reader speaks once, in place of what it was saying: there is nothing to
// withdraw after.
class ResultsNotice : public QObject {
public:
    ResultsNotice(QWidget *window, ResultsAnnouncer announcer)
        : QObject(window)
        , m_announcer(announcer)
    {
    }

    const QString &text() const { return m_text; }

    void setAnnouncer(ResultsAnnouncer announcer) { m_announcer = announcer; }

    void show(const QString &text)
    {
        m_text = text;
        if (m_announcer == ResultsAnnouncer::RaisedNotification) {
            QAccessibleValueChangeEvent raised(parent(), text);
            QAccessible::updateAccessibility(&raised);
            return;
        }
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

    void hide()
    {
        if (m_text.isEmpty())
            return;
        m_text.clear();
        if (m_announcer == ResultsAnnouncer::RaisedNotification)
            return;
        QAccessibleEvent hidden(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }

private:
    QString m_text;
    ResultsAnnouncer m_announcer;
};

namespace {

class ResultsNoticeInterface : public QAccessibleObject {
public:
    explicit ResultsNoticeInterface(ResultsNotice *notice)
        : QAccessibleObject(notice)
    {
    }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(notice()->parent()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? notice()->text() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = notice()->text().isEmpty();
        return state;
    }

private:
    ResultsNotice *notice() const { return static_cast<ResultsNotice *>(object()); }
};

QAccessibleInterface *windowInterface(const QString &, QObject *object)
{
    if (auto *box = qobject_cast<EditBox *>(object))
        return new EditBoxInterface(box);
    if (auto *notice = dynamic_cast<ResultsNotice *>(object))
        return new ResultsNoticeInterface(notice);
    // A result box's tooltip is a window of its own, which Qt would show as
    // a plain window: it is a tooltip, named by its words.
    if (auto *tip = qobject_cast<ResultTip *>(object))
        return new QAccessibleWidget(tip, QAccessible::ToolTip);
    return frameInterface(object);
}

// Withdraws the announcement of the results once the boxes are hidden (not
// when the whole window is minimised), so that neither "Calcola" nor the
// notification tells of results the window no longer shows.
class StaleResultsWatcher : public QObject {
public:
    StaleResultsWatcher(const AccessibleWindow &window, ResultsNotice *notice)
        : QObject(window.window)
        , m_window(window)
        , m_notice(notice)
    {
        for (const NamedBox &result : window.results)
            result.box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::HideToParent)
            return false;
        // Qt announces every setting of a description, even the same one.
        if (!m_window.calculate->accessibleDescription().isEmpty())
            m_window.calculate->setAccessibleDescription(QString());
        m_notice->hide();
        return false;
    }

private:
    AccessibleWindow m_window;
    ResultsNotice *m_notice;
};

} // namespace

void installAccessibleInterfaces(const QMetaObject &windowClass)
{
    static const QMetaObject *const installedFor = [&windowClass] {
        g_windowClass = &windowClass;
        QAccessible::installFactory(windowInterface);
        return &windowClass;
    }();
    Q_ASSERT(installedFor == &windowClass);
    Q_UNUSED(installedFor);
}

ResultsNotice *describeForAssistiveTechnology(const AccessibleWindow &window)
{
    for (const NamedBox &named : {window.entry, window.results[0], window.results[1], window.results[2]}) {
        // The captions hold no '&', so the buddy brings no shortcut key.
        named.label->setBuddy(named.box);
        named.box->setAccessibleName(spokenForm(named.name));
    }
    // A screen reader reviewing the window reads each caption by its
    // accessible name; the captions are fixed.
    for (QLabel *label : window.window->findChildren<QLabel *>())
        label->setAccessibleName(spokenForm(label->text()));
    // What the window is for and the range of p, read when the window comes
    // to the front.
    window.window->setAccessibleDescription(spokenForm(window.purpose));
    auto *notice = new ResultsNotice(window.window, kPlatformResultsAnnouncer);
    new StaleResultsWatcher(window, notice);
    return notice;
}

void setResultsAnnouncer(const AccessibleWindow &window, ResultsAnnouncer announcer)
{
    window.notice->setAnnouncer(announcer);
}

QString resultsAnnouncement(const AccessibleWindow &window)
{
    QStringList parts;
    // The names are in words already; a value is read as the box shows it.
    for (const NamedBox &result : window.results)
        parts << result.box->accessibleName() + QLatin1Char(' ') + result.box->text();
    return parts.join(QStringLiteral(", "));
}

void announceResults(const AccessibleWindow &window)
{
    // The boxes themselves report their new texts as text changes.
    const QString announcement = resultsAnnouncement(window);
    window.calculate->setAccessibleDescription(announcement);
    window.notice->show(announcement);
}

} // namespace varianza::ui
