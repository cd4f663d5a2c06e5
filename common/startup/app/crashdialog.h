#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAbstractButton;
class QMessageBox;
class QWidget;

// The question a crash leaves the user with: start the program afresh or
// leave it ended. The crashed program runs only async-signal-safe calls
// after the fault, so it writes its report, starts the helper program that
// shows this dialog and dies by the signal; the dialog lives in that helper.
// Going on with the crashed program is not offered: nothing in it can be
// trusted once a fault has hit it.
//
// The box: critical icon, title "Crash", the first line of the crash text,
// the buttons "&Restart" (destructive) and "E&xit" (reject role, the default
// and the escape button). A run without a user answers it by itself.
class CrashDialog : public QObject
{
    Q_OBJECT

public:
    enum Choice { Restart, Exit };
    Q_ENUM(Choice)

    CrashDialog(const QString &toolName, int signalNumber, QWidget *parent = nullptr);
    ~CrashDialog() override;

    // "We're sorry - something has gone wrong with <tool>: <description>".
    static QString crashText(const QString &toolName, const QString &signalDescription);
    // The system's description of the signal, decoded from the local encoding.
    static QString signalDescription(int signalNumber);

    QMessageBox *box() const;
    QAbstractButton *restartButton() const;
    QAbstractButton *exitButton() const;

    // Shows the box without waiting; answered() follows once.
    void open();

signals:
    void answered(CrashDialog::Choice choice);

private:
    void boxFinished();

    std::unique_ptr<QMessageBox> m_box;
    QPointer<QAbstractButton> m_restartButton;
    QPointer<QAbstractButton> m_exitButton;
    bool m_answered = false;
};
