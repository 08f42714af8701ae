#include "ui/accessibility.h"

#include "ui/controls.h"
#include "ui/varianza.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>

namespace varianza::ui {

namespace {

// Qt shows a plain top-level widget as a filler; the window is a frame,
// which is what a screen reader names by its caption when it comes to the
// front.
QAccessibleInterface *frameInterface(const QString &className, QObject *object)
{
    if (className != QLatin1String(TForm1::staticMetaObject.className()) || object == nullptr
        || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (!widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

// Clears the announcement of the results once the boxes are hidden (not
// when the whole window is minimised), so that "Calcola" never describes
// results the window no longer shows.
class StaleResultsWatcher : public QObject {
public:
    explicit StaleResultsWatcher(TForm1 &form)
        : QObject(&form)
        , m_form(form)
    {
        for (QWidget *box : {static_cast<QWidget *>(form.Edit2), static_cast<QWidget *>(form.Edit3),
                 static_cast<QWidget *>(form.Edit4)})
            box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt announces every setting of a description, even the same one.
        if (event->type() == QEvent::HideToParent && !m_form.Button1->accessibleDescription().isEmpty())
            m_form.Button1->setAccessibleDescription(QString());
        return false;
    }

private:
    TForm1 &m_form;
};

} // namespace

void describeForAssistiveTechnology(TForm1 &form)
{
    static const bool installed = [] {
        QAccessible::installFactory(frameInterface);
        return true;
    }();
    Q_UNUSED(installed);

    const struct {
        QLabel *label;
        EditBox *box;
        QString name;
    } boxes[] = {
        {form.Label1, form.Edit1, QStringLiteral("p")},
        {form.Label2, form.Edit2, QStringLiteral("M(X)")},
        {form.Label3, form.Edit3, QStringLiteral("M(X^2)")},
        {form.Label4, form.Edit4, QStringLiteral("Varianza")},
    };
    for (const auto &entry : boxes) {
        // The captions hold no '&', so the buddy brings no shortcut key.
        entry.label->setBuddy(entry.box);
        entry.box->setAccessibleName(entry.name);
    }
    new StaleResultsWatcher(form);
}

QString resultsAnnouncement(const TForm1 &form)
{
    QStringList parts;
    for (const EditBox *box : {form.Edit2, form.Edit3, form.Edit4})
        parts << box->accessibleName() + QLatin1Char(' ') + box->text();
    return parts.join(QStringLiteral(", "));
}

void announceResults(TForm1 &form)
{
    // The boxes themselves report their new texts as text changes.
    form.Button1->setAccessibleDescription(resultsAnnouncement(form));
}

} // namespace varianza::ui
