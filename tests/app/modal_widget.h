#pragma once
// Modal boxes and dialogs run their own event loop inside exec(); a test reaches them from a
// timer that fires inside that loop.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Runs `act` on the next modal widget of type T as soon as it shows.
template <class T>
void whenModalShows(std::function<void(T*)> act, int triesLeft = 500) {
    QTimer::singleShot(10, [act = std::move(act), triesLeft] {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            act(widget);
        } else if (triesLeft > 0) {
            whenModalShows<T>(act, triesLeft - 1);
        }
    });
}

// Keeps the text of the next message box, then presses its OK.
inline void dismissNextBox(QString& text) {
    whenModalShows<QMessageBox>([&text](QMessageBox* box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
}
