#pragma once

#include <QTimer>
#include <QWidget>

class QPushButton;
class Terminal;
class TerminalWidget;

// The collapsible terminal of a connection. Hidden by default, it opens by
// itself when the terminal's text gains a prompt for the user (a password,
// passphrase, token or yes/no question), so that the answer can be typed
// straight into it. Owners hear of prompts and of Return to pause and resume
// their connection time-outs while the user answers.
class AutoTerminalWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AutoTerminalWidget(QWidget *parent = nullptr);
    ~AutoTerminalWidget() override;

    // Null detaches the view from its terminal.
    void setTerminal(Terminal *terminal);
    // Hidden, empty, and no prompt seen yet; a pending reveal is dropped.
    void reset();
    // The owner's wait is over: a pending reveal is dropped, the pane stays
    // as it is.
    void stop();

    bool isRevealPending() const { return mRevealTimer.isActive(); }

    bool isTerminalShown() const { return mTerminalShown; }
    TerminalWidget *terminalView() const { return mTerminalView; }
    QPushButton *toggleButton() const { return mToggleButton; }

    // How many prompt words the text holds, each counted with its own case
    // rule; several words on one line all count.
    static int countPrompts(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void newPrompt();
    void returnPressed();
    void visibilityChanged(bool visible);

public slots:
    void showTerminal();
    void hideTerminal();
    void checkForPasswordPrompt();
    void toggleTerminal();
    // Shows the terminal after a short delay unless reset() or stop() comes
    // first: for owners that want the user to see a wait that drags on.
    void showTerminalLater();

private:
    QPushButton *mToggleButton = nullptr;
    TerminalWidget *mTerminalView = nullptr;
    // A prompt that stays in the text opens the pane once; only a rise of
    // the count is a new prompt.
    int mHighestPromptCount = 0;
    bool mTerminalShown = false;
    QTimer mRevealTimer;
};
