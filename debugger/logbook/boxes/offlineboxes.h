#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <Qt>

class QWidget;

// The program's one way to show information, warning and critical messages.
// With a user they are ordinary boxes; in a run without one
// (OfflineSupport::isOffline) a blocking box is logged and answered with Ok
// after 500 ms, and a non-blocking one is logged and never shown. With the
// setting ERRORS_TO_STDERR every message is also written to standard error
// as "[title]\ntext\n" before it is shown. The boxes are children of the
// given parent (which may be null) and delete themselves once done with.
class OfflineBoxes
{
public:
    // Blocking: return the box's result (offline, Ok).
    static int infoMsg(QWidget *parent, const QString &title, const QString &text,
                       const QString &details = QString(), Qt::TextFormat format = Qt::AutoText);
    static int warningMsg(QWidget *parent, const QString &title, const QString &text,
                          const QString &details = QString());
    static int criticalMsg(QWidget *parent, const QString &title, const QString &text,
                           const QString &details);
    // Titled with the current tool's friendly name.
    static int infoMsg(QWidget *parent, const QString &text);
    static int warningMsg(QWidget *parent, const QString &text);
    static int criticalMsg(QWidget *parent, const QString &text);

    // Non-blocking: return at once.
    static void infoMsgNonBlock(QWidget *parent, const QString &title, const QString &text,
                                const QString &details);
    static void warningMsgNonBlock(QWidget *parent, const QString &title, const QString &text,
                                   const QString &details);
    static void criticalMsgNonBlock(QWidget *parent, const QString &title, const QString &text,
                                    const QString &details);
    static void infoMsgNonBlock(QWidget *parent, const QString &text);
    static void warningMsgNonBlock(QWidget *parent, const QString &text);
    static void criticalMsgNonBlock(QWidget *parent, const QString &text);

    static int showMsg(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                       const QString &text, const QString &details, Qt::TextFormat format);
    static void showMsgNonBlock(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                const QString &text, const QString &details);

    // Offline, the box is logged and closed with the button (a standard
    // button's value or a dialog result) after the delay in ms; a negative
    // delay answers at once. Register before exec(). With a user it does
    // nothing.
    static void answer(QMessageBox *box, int button, int msec);
};

// Answers one message box in an offline run: logs the box as it was shown,
// then closes it with the button. A child of the box, so a box destroyed
// before the delay is never answered.
class OfflineMessageBoxHandler : public QObject
{
    Q_OBJECT

public:
    OfflineMessageBoxHandler(QMessageBox *box, int button, int msec);

    int button() const { return mButton; }

public slots:
    void answer();

private:
    int mButton;
};
