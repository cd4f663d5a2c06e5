#pragma once

#include <QMessageBox>

class QAbstractButton;

// Tells the user that the debugger could not attach to the processes of a
// job on a host, pointing to the documentation on remote hosts. Without a
// user the message goes to the logbook instead.
class AttachFailedError : public QMessageBox
{
    Q_OBJECT

public:
    AttachFailedError(QWidget *parent, const QString &host);

    // Shows the box over the main window (it deletes itself when closed),
    // or logs its message when the run has no user.
    static void showError(const QString &host);
    // Opens the user guide through the current tool's logic, when there is one.
    static void viewDocumentation();

public slots:
    void buttonClicked(QAbstractButton *button);
};
