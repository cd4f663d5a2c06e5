#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class VProcessGroup;

// Asks which signal to send to the processes in focus and to what: the
// program itself (the default) or another target the user names.
class SendSignalDialog : public QDialog
{
    Q_OBJECT

public:
    // The group names the processes in the title; it may be null.
    SendSignalDialog(QWidget *parent, VProcessGroup *group);
    ~SendSignalDialog() override;

    // The chosen signal's number; 0 when the text names none.
    int getSignal() const;
    QString getTarget() const;

    // The number of a signal typed or chosen as "SIGTERM", "TERM", "15" or
    // "SIGTERM (15)"; 0 for anything else.
    static int signalNumber(const QString &text);

signals:
    void launchAssistant(QString page);

private:
    QComboBox *mSignal = nullptr;
    QComboBox *mTarget = nullptr;
};
