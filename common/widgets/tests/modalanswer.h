#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Answers the next modal widget of type W with `answer` once it is up: tests
// cannot click a modal dialog from the code that opened it, so a repeating
// timer polls for it from inside the dialog's own event loop. The timer
// belongs to `context` and stops after answering.
template<typename W> void answerNextModal(QObject *context, std::function<void(W *)> answer)
{
    auto *timer = new QTimer(context);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, context, [timer, answer]() {
        auto *widget = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(widget);
    });
    timer->start();
}

// Clicks the standard button of the next modal message box and records the
// box's text for the test.
inline void clickNextMessageBox(QObject *context, QMessageBox::StandardButton button,
                                QString *text = nullptr,
                                QMessageBox::StandardButton *defaultButton = nullptr)
{
    answerNextModal<QMessageBox>(context, [button, text, defaultButton](QMessageBox *box) {
        if (text)
            *text = box->text();
        if (defaultButton)
            *defaultButton = box->standardButton(box->defaultButton());
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
}
