#pragma once

// Helpers for the window tests: the error box is real and modal, so a watcher
// polls for it, records what it shows and presses its OK button.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <vector>

struct SeenErrorBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality;
};

class ErrorBoxWatcher {
public:
    ErrorBoxWatcher()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            seen.push_back(
                {box->text(), box->windowTitle(), box->icon(), box->standardButtons(), box->windowModality()});
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->done(0);
        });
        m_timer.start();
    }

    std::vector<SeenErrorBox> seen;

private:
    QTimer m_timer;
};
