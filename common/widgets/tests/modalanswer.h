#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <QPointer>

#include <functional>
#include <memory>

// Answers the next modal widget of type W with `answer` once it is up: tests
// cannot click a modal dialog from the code that opened it, so a repeating
// timer polls for it from inside the dialog's own event loop. The timer
// belongs to `context` and stops once the widget it answered has gone. A
// widget still up a while after its answer (a file dialog whose accept came
// before its directory was read, on a loaded machine) is answered again.
template<typename W> void answerNextModal(QObject *context, std::function<void(W *)> answer)
{
    auto *timer = new QTimer(context);
    timer->setInterval(20);
    // The widget answered, and the ticks since; none yet while the count is 0.
    auto answered = std::make_shared<QPointer<W>>();
    auto ticksSinceAnswer = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, context, [timer, answer, answered,
                                                        ticksSinceAnswer]() {
        if (*ticksSinceAnswer == 0) {
            auto *widget = qobject_cast<W *>(QApplication::activeModalWidget());
            if (!widget || !widget->isVisible())
                return;
            *answered = widget;
            *ticksSinceAnswer = 1;
            answer(widget);
        } else if (!*answered || !(*answered)->isVisible()) {
            timer->stop();
            timer->deleteLater();
        } else if (QApplication::activeModalWidget() == answered->data()
                   && ++*ticksSinceAnswer % 25 == 0) {
            answer(answered->data());
        }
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

// Picks the file in an open file dialog as a user typing its name would. The
// dialog's selectFile leaves the name field alone while that field has the
// focus, which it soon has on a loaded machine: the dialog would then take
// its directory for the choice and stay open.
inline void chooseFileInDialog(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(path);
}

