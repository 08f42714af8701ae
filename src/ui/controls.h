#pragma once

// The window's edit boxes and push buttons: Qt's line edit and push button
// with the few differences this program's window has.

#include <QLineEdit>
#include <QPushButton>

namespace varianza::ui {

// A single-line edit box with a sunken border and no inner margin: the text
// starts at the border's inner edge, top-aligned, and is clipped there.
class EditBox : public QLineEdit {
    Q_OBJECT

public:
    explicit EditBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A push button that is never a default button: Enter presses it only when it
// has the focus, as Space does, and never from an edit box.
class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace varianza::ui
