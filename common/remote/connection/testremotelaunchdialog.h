#pragma once

#include "common/config/remotelaunchsettings.h"
#include "common/widgets/fixedheightdialog.h"

#include <QString>
#include <QTimer>

#include <memory>

class AutoTerminalWidget;
class QDialogButtonBox;
class QLabel;
class QVBoxLayout;
class RemotePortal;

// The widgets of the test dialog, made by setupUi.
class Ui_TestRemoteLaunchDialog
{
public:
    QVBoxLayout *vboxLayout = nullptr;
    QLabel *label = nullptr;
    // The ssh terminal; it opens by itself when its text looks like a prompt.
    AutoTerminalWidget *terminalWidget = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Tries a remote launch setting before it is saved: starts the daemon over
// ssh through a portal of its own (never the program's current one), shows
// the ssh terminal for prompts, and reports success with the remote host's
// name, system and version, a failure with its reason, or a time-out.
//   testing -> succeeded | failed | timed out
// The time-out counts only the time the program waits by itself: it stops
// while the terminal shows a prompt and starts afresh when the user presses
// Return there. The test portal lives as long as the dialog.
class TestRemoteLaunchDialog : public FixedHeightDialog, public Ui_TestRemoteLaunchDialog
{
    Q_OBJECT

public:
    static constexpr int TestTimeoutMs = 20000;

    // Runs the test modally on the setting and deletes the dialog (and the
    // test portal with it) when it closes.
    static void testRemoteLaunch(const RemoteLaunchSettings &setting, QWidget *parent);

    explicit TestRemoteLaunchDialog(const RemoteLaunchSettings &setting,
                                    QWidget *parent = nullptr);
    ~TestRemoteLaunchDialog() override;

    void go();
    // Stops the timer and deletes the test portal.
    void destroy();

    // The success text for the daemon's description of its host: the three
    // lines only when the description has the expected form.
    static QString successText(const QString &description);

    const QTimer &timer() const { return mTimer; }
    RemotePortal *portal() const { return mPortal.get(); }

public slots:
    void timeout();
    void onConnectionSucceeded();
    void onConnectionFailed(const QString &reason);
    void resetTerminal();
    void updateFixedHeightConstraint(bool visible);

private:
    void init();
    void showOutcome(const QString &text);

    RemoteLaunchSettings mSetting;
    QTimer mTimer;
    std::unique_ptr<RemotePortal> mPortal;
};
