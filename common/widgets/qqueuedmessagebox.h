#pragma once

#include "common/widgets/qqueuedrunnable.h"

#include <QMessageBox>
#include <QPointer>

// A message box shown modally at the next turn of the event loop, so that
// code handling a back-end response can tell the user something without
// running a nested event loop inside the handler. Members are slot
// signatures in Qt's encoded form, as SLOT() writes them.
class QQueuedMessageBox : public QQueuedRunnable
{
    Q_OBJECT

public:
    // Takes the box; it is released later when this runnable goes.
    QQueuedMessageBox(QMessageBox *box, QObject *parent = nullptr);
    ~QQueuedMessageBox() override;

    void run() override;

    // The receiver's member gets finished(QMessageBox::StandardButton).
    static void information(QWidget *parent, const QString &title, const QString &text,
                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                            QObject *receiver = nullptr, const char *member = nullptr);
    static void warning(QWidget *parent, const QString &title, const QString &text,
                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                        QObject *receiver = nullptr, const char *member = nullptr);
    static void critical(QWidget *parent, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                         QObject *receiver = nullptr, const char *member = nullptr);
    // Only a Yes or a No answer reaches a receiver; a question with other
    // buttons (Ok and Cancel) calls neither.
    static void question(QWidget *parent, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                         QObject *yesReceiver = nullptr, const char *yesMember = nullptr,
                         QObject *noReceiver = nullptr, const char *noMember = nullptr);

signals:
    void finished(QMessageBox::StandardButton button);
    void yes();
    void no();

private:
    static void showNewMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                  const QString &text, QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton, QObject *receiver,
                                  const char *member, QObject *noReceiver, const char *noMember);

    // The box may also die with its own parent widget first.
    QPointer<QMessageBox> mBox;
};
