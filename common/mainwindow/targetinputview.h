#pragma once

#include "debugger/session/morphable.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>

class BackgroundTaskManager;
class KIVOutputView;
class MPIVersionInfo;
class TargetInputFileRead;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;

// The input line under the program output: a line typed here and sent with
// Return goes to the standard input of the program under test; the "&More"
// menu sends a whole file or the end of input. Everything sent is announced
// through inputReceived for the echo in the output dock. Input is possible
// only while the session allows interactive input; a note explains when the
// MPI implementation restricts or forbids it.
class TargetInputView : public QWidget, public Morphable
{
    Q_OBJECT

public:
    TargetInputView(QWidget *parent, KIVOutputView *view);
    ~TargetInputView() override;

    KIVOutputView *outputView() const { return mView; }

    // Sends text to the program: to the current process of the current
    // group, or to the MPI starter when only it can take input. Nothing
    // without a current group or without the process it needs.
    void sendToTarget(const QString &text);
    // True when input reaches the program only through the MPI starter.
    static bool onlySendToMpiRun();
    // Sends and echoes the file's contents; a file that is missing or
    // cannot be read is reported and nothing is sent. The file is read by a
    // background task on the portal's host, so the window is not held up
    // while a large file is read (or travels from a remote host); input
    // given meanwhile waits behind it, so everything reaches the program
    // and the echo in the order the user gave it.
    void sendFile(const QString &fileName);
    // The task manager that reads sent files: the program's own unless one
    // is set (tests set their own).
    void setTaskManager(BackgroundTaskManager *manager);
    // Empties the line; the history stays.
    void clear();

    void morphToInteractiveInputEnabled(bool enabled) override;

    QStringList history() const { return mHistory; }
    int historyPosition() const { return mHistoryPosition; }
    // The most characters one echo carries: longer texts (a sent file) are
    // echoed in pieces of about this size, one per turn of the event loop,
    // so that showing them never holds the window up for long.
    static constexpr int EchoPieceSize = 32 * 1024;
    // Echoes still waiting for their turn, including those of input that
    // waits for a file being read.
    bool isEchoPending() const { return !mEchoes.empty() || !mInputs.empty(); }
    // Sent files whose contents have not arrived yet.
    int readsInFlight() const;

signals:
    void inputReceived(const QString &text);

protected slots:
    virtual void sendInputFromFile();
    void sendEOF();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    static MPIVersionInfo currentMPIVersionInfo();
    static QString friendlyToolName();
    // Emits inputReceived with the text, at once when it is short and
    // nothing waits before it, otherwise in pieces from the event loop; the
    // order of all echoes is kept.
    void echo(const QString &text);
    void echoNextPieces();

    // One piece of input in the user's order: text typed or the end of
    // input (sent and echoed as given), or a file (sent and echoed once its
    // contents have arrived; reported when it could not be read).
    struct Input
    {
        QString send;
        QString echo;
        bool isFile = false;
        QString fileName;
        // The receiver of the read while it is in flight (a child of the
        // view, so a read still in flight is cancelled as the view goes).
        TargetInputFileRead *read = nullptr;
        bool readable = false;
        QString contents;
    };
    // Sends and echoes the input now when nothing waits before it,
    // otherwise after what waits.
    void submit(Input input);
    void flushInputs();
    void perform(Input &input);
    void fileRead(TargetInputFileRead *read, bool readable);
    void reportUnreadable(const QString &fileName);
    BackgroundTaskManager *taskManager() const;

    KIVOutputView *mView;
    QStringList mHistory;
    int mHistoryPosition = 0;
    std::unique_ptr<QMenu> mMoreMenu;
    QAction *mSendFileAction = nullptr;
    QAction *mSendEOFAction = nullptr;
    // Texts waiting to be echoed; the first is echoed from mEchoOffset on.
    std::deque<QString> mEchoes;
    int mEchoOffset = 0;
    QTimer mEchoTimer;
    std::deque<Input> mInputs;
    bool mFlushing = false;
    QPointer<BackgroundTaskManager> mTaskManager;

    QVBoxLayout *vboxLayout = nullptr;
    QLabel *onlyProcessZeroLabel = nullptr;
    QWidget *inputContainer = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *textLabel1 = nullptr;
    QLineEdit *pInputL = nullptr;
    QPushButton *ContextMenuButton = nullptr;
};
