/*
 * Takes input typed on the line, read from a file or chosen as end of input, and passes it to the
 * program in the order the user gave it. Each piece becomes an Input in mInputs; submit adds it
 * and flushInputs performs from the front, stopping at a file whose read is still in flight. A
 * TargetInputFileRead collects such a file's text and calls fileRead, which sets the queue going
 * again. Echoes have a second queue, mEchoes, which a zero-interval timer empties in pieces, so an
 * echo may appear well after its text was sent.
 */
#include "common/mainwindow/targetinputview.h"

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/portal/fileoperation.h"
#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/config/nomenclature.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/widgets/filedialog.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

// The back end's end-of-input mark for the program's standard input.
const QString XML_TARGET_INPUT_EOF = QStringLiteral("<KIV-EOF>");

namespace {

const QString kRule = QStringLiteral("--------------------------------------------");

} // namespace

// The task manager calls the result slots by name; one of these per read
// gathers the pieces of the text and tells the view when it is complete.
// Pieces may arrive many at once: they are joined a few per turn of the
// event loop, so that copying a large text into place (into memory touched
// for the first time) never holds the window up for long.
class TargetInputFileRead : public QObject
{
    Q_OBJECT

public:
    static constexpr int PiecesPerTurn = 2;
    using Done = std::function<void(TargetInputFileRead *, bool readable)>;

    // The done callback runs from the event loop, never from inside readPiece or readFinished, so
    // sendFile can finish before fileRead is called.
    TargetInputFileRead(QObject *parent, qint64 expectedBytes, Done done)
        : QObject(parent)
        , mDone(std::move(done))
    {
        // A text has no more characters than its file has bytes in the
        // encodings this program reads; the bound saves copies as it grows.
        if (expectedBytes > 0 && expectedBytes < (1 << 28))
            mText.reserve(int(expectedBytes));
        mJoinTimer.setSingleShot(true);
        mJoinTimer.setInterval(0);
        connect(&mJoinTimer, &QTimer::timeout, this, &TargetInputFileRead::joinSome);
    }

    // Moves the text out, so it can be taken only once.
    QString takeText() { return std::move(mText); }

public slots:
    // sendFile names this slot and readFinished in plain strings that the compiler does not check;
    // a rename has to be made there too.
    void readPiece(const QVariant &piece)
    {
        mPieces.push_back(piece.toString());
        mJoinTimer.start();
    }
    void readFinished(const QVariant &output, bool ok)
    {
        mEnded = true;
        // Without a FileOperation in the output, mSucceeded stays false and the file counts as
        // unreadable, whatever pieces came before.
        if (ok && output.userType() == qMetaTypeId<FileOperation>()) {
            const FileOperation operation = output.value<FileOperation>();
            mSucceeded = operation.code() == FileSystemError::Success;
            mLength = operation.data().toLongLong();
        }
        mJoinTimer.start();
    }

private:
    // Five pieces that arrive together take three turns, joining two, two and one. The callback
    // runs only in a turn that finds no piece left and the end already received, so an end that
    // overtakes the joining waits for it.
    void joinSome()
    {
        // After a failure the text is not going to be used, so the remaining pieces are dropped
        // instead of being joined over further turns.
        if (mEnded && !mSucceeded)
            mPieces.clear();
        for (int n = 0; n < PiecesPerTurn && !mPieces.empty(); ++n) {
            mText += mPieces.front();
            mPieces.pop_front();
        }
        if (!mPieces.empty()) {
            mJoinTimer.start();
            return;
        }
        // All pieces so far are joined but the read goes on; the next piece or the end starts the
        // timer again.
        if (!mEnded)
            return;
        // Success names the text's length: a piece lost on the way makes
        // the file count as unreadable rather than sending part of it.
        const bool readable = mSucceeded && mText.size() == mLength;
        if (!readable)
            mText.clear();
        mDone(this, readable);
    }

    Done mDone;
    QTimer mJoinTimer;
    std::deque<QString> mPieces;
    QString mText;
    bool mEnded = false;
    bool mSucceeded = false;
    qint64 mLength = -1;
};

TargetInputView::TargetInputView(QWidget *parent, KIVOutputView *view)
    : QWidget(parent)
    , mView(view)
{
    // morphToInteractiveInputEnabled uses the note and the input container without checking them,
    // so the widgets have to exist before the view takes part in morphing.
    setupUi();
    mEchoTimer.setSingleShot(true);
    mEchoTimer.setInterval(0);
    connect(&mEchoTimer, &QTimer::timeout, this, &TargetInputView::echoNextPieces);
    Morphable::init();
}

// Reads still in flight are cancelled as their receivers (children) go;
// their ends reach nobody.
TargetInputView::~TargetInputView() = default;

void TargetInputView::setTaskManager(BackgroundTaskManager *manager)
{
    mTaskManager = manager;
}

BackgroundTaskManager *TargetInputView::taskManager() const
{
    // The pointer is a QPointer: if the manager that was set has been destroyed, the program's own
    // one is used again.
    return mTaskManager ? mTaskManager.data() : BackgroundTaskManager::getInstance();
}

int TargetInputView::readsInFlight() const
{
    return int(std::count_if(mInputs.begin(), mInputs.end(),
                             [](const Input &input) { return input.read != nullptr; }));
}

void TargetInputView::setupUi()
{
    setObjectName(QStringLiteral("TargetInputView"));
    resize(466, 64);

    vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(7);
    vboxLayout->setContentsMargins(0, 0, 0, 0);

    onlyProcessZeroLabel = new QLabel(this);
    onlyProcessZeroLabel->setObjectName(QStringLiteral("onlyProcessZeroLabel"));
    onlyProcessZeroLabel->setWordWrap(true);
    vboxLayout->addWidget(onlyProcessZeroLabel);

    inputContainer = new QWidget(this);
    inputContainer->setObjectName(QStringLiteral("inputContainer"));
    horizontalLayout = new QHBoxLayout(inputContainer);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    textLabel1 = new QLabel(inputContainer);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    horizontalLayout->addWidget(textLabel1);
    pInputL = new QLineEdit(inputContainer);
    pInputL->setObjectName(QStringLiteral("pInputL"));
    horizontalLayout->addWidget(pInputL);
    // Lets the label's mnemonic, Alt+Y in the untranslated text, put the focus on the input line.
    textLabel1->setBuddy(pInputL);
    ContextMenuButton = new QPushButton(inputContainer);
    ContextMenuButton->setObjectName(QStringLiteral("ContextMenuButton"));
    horizontalLayout->addWidget(ContextMenuButton);
    vboxLayout->addWidget(inputContainer);

    // The menu has no parent and the button does not take ownership of it, so the unique_ptr is
    // what deletes it. The actions get their texts in retranslateUi.
    mMoreMenu = std::make_unique<QMenu>();
    mSendFileAction = mMoreMenu->addAction(QString(), this, &TargetInputView::sendInputFromFile);
    mMoreMenu->addSeparator();
    mSendEOFAction = mMoreMenu->addAction(QString(), this, &TargetInputView::sendEOF);
    ContextMenuButton->setMenu(mMoreMenu.get());

    retranslateUi();
}

void TargetInputView::retranslateUi()
{
    setWindowTitle(tr("Target Input"));
    onlyProcessZeroLabel->setText(
        tr("Note: KIV can only send input to process zero with this MPI"));
    textLabel1->setText(tr("T&ype here ('Enter' to send): "));
    ContextMenuButton->setText(tr("&More"));
    // Has to follow setText, which replaces the button's shortcut with the one from the text's
    // ampersand.
    ContextMenuButton->setShortcut(QKeySequence(tr("Alt+M")));
    mSendFileAction->setText(tr("Send input from &file..."));
    mSendEOFAction->setText(tr("Send &EOF"));
}

void TargetInputView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// A running session's answer comes first, then the configuration's, and a default-constructed
// value when there is neither.
MPIVersionInfo TargetInputView::currentMPIVersionInfo()
{
    if (VSystem2 *session = VSystem2::getVSystem2())
        return session->getMPIVersionInfo();
    if (KIVConfig *config = KIVConfig::getInstance())
        return config->getMPIVersionInfo();
    return MPIVersionInfo();
}

QString TargetInputView::friendlyToolName()
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

// False when attaching, even if the MPI implementation accepts input only through its launcher.
bool TargetInputView::onlySendToMpiRun()
{
    const KIVConfig *config = KIVConfig::getInstance();
    const bool attaching = config && config->attachModeEnabled;
    return currentMPIVersionInfo().canSendInput() == MPIVersionInfo::SendToLauncherOnly
        && !attaching;
}

void TargetInputView::sendToTarget(const QString &text)
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return;
    if (!onlySendToMpiRun()) {
        if (VProcess *process = group->getCurrentVProcess())
            process->sendToTarget(text);
        return;
    }
    if (VSystem2 *session = VSystem2::getVSystem2()) {
        if (VMaster *starter = session->getMpiStarter())
            starter->sendToTarget(text);
    }
}

// Return, Enter, Up and Down arrive here because the line edit leaves them to its parent. Without
// a current group they do nothing, and the typed text stays on the line.
void TargetInputView::keyPressEvent(QKeyEvent *event)
{
    // No key that reaches the view goes on to its parent.
    event->accept();
    if (!VProcessGroup::getCurrent())
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QString text = pInputL->text();
        pInputL->clear();
        mHistory.append(text);
        ++mHistoryPosition;
        // Added after the history took the line, so a recalled entry holds no newline and gets
        // exactly one when it is sent again.
        text += QLatin1Char('\n');
        Input input;
        input.send = text;
        input.echo = text;
        submit(std::move(input));
        break;
    }
    // After two lines sent in a row the position is 2, one past the last entry, so the first Up
    // shows entry 1 and the next entry 0, where it stops.
    case Qt::Key_Up:
        if (mHistoryPosition > 0) {
            --mHistoryPosition;
            pInputL->setText(mHistory.value(mHistoryPosition));
        }
        break;
    // Stops at the newest entry; it does not go on to an empty line.
    case Qt::Key_Down:
        if (mHistoryPosition < mHistory.size() - 1) {
            ++mHistoryPosition;
            pInputL->setText(mHistory.value(mHistoryPosition));
        }
        break;
    default:
        break;
    }
}

// The program gets the back end's mark while the user sees a readable one. It goes through the
// queue, so the end of input cannot overtake a file still being read.
void TargetInputView::sendEOF()
{
    Input input;
    input.send = XML_TARGET_INPUT_EOF;
    input.echo = QStringLiteral("<EOF>");
    submit(std::move(input));
}

void TargetInputView::sendInputFromFile()
{
    if (!VProcessGroup::getCurrent())
        return;
    const QString fileName = FileDialog::getSourceCodeFileName(this, tr("Choose Input File"),
                                                               QString(), tr("All (*)"));
    if (fileName.isEmpty())
        return;
    sendFile(fileName);
}

void TargetInputView::sendFile(const QString &fileName)
{
    Input input;
    input.isFile = true;
    input.fileName = fileName;
    QString absolutePath;
    // Without a portal or an existing file, read stays null and readable false, so the input does
    // not block the queue and perform reports it when its turn comes.
    if (Portal *portal = Portal::getInstance()) {
        const RemoteFileInfo info = portal->getFileInfo(fileName);
        if (info.exists) {
            absolutePath = info.absoluteFilePath;
            input.read = new TargetInputFileRead(
                this, info.size,
                [this](TargetInputFileRead *read, bool readable) { fileRead(read, readable); });
        }
    }
    // Kept aside because submit takes over the input, while the task below still needs the
    // receiver.
    TargetInputFileRead *read = input.read;
    submit(std::move(input));
    if (!read)
        return;
    // Queued first: a manager that cannot start the read answers at once.
    taskManager()->addThreadTask(BackgroundTaskManager::InputFile,
                                 QStringLiteral("ReadTextFileTask"),
                                 {{QStringLiteral("filePath"), absolutePath}}, QString(), QString(),
                                 read, "readFinished", "readPiece");
}

// Stores the outcome in the input that waits for this receiver. Clearing its read pointer is what
// lets flushInputs go past it, so the outcome has to be stored first.
void TargetInputView::fileRead(TargetInputFileRead *read, bool readable)
{
    const auto it = std::find_if(mInputs.begin(), mInputs.end(),
                                 [read](const Input &input) { return input.read == read; });
    if (it == mInputs.end())
        return;
    it->readable = readable;
    if (readable)
        it->contents = read->takeText();
    // Called from the receiver's own slot: it goes once that returns.
    it->read = nullptr;
    read->deleteLater();
    flushInputs();
}

void TargetInputView::submit(Input input)
{
    mInputs.push_back(std::move(input));
    flushInputs();
}

void TargetInputView::flushInputs()
{
    // Input given while an earlier one is performed (by a receiver of the
    // echo) joins the queue and is performed by the loop below, after it.
    if (mFlushing)
        return;
    mFlushing = true;
    // With files A and B in flight and B done first, the loop stops at A, and B keeps its
    // contents. When A ends, both are performed, A before B.
    while (!mInputs.empty() && !mInputs.front().read) {
        Input input = std::move(mInputs.front());
        // Removed before it is performed, so input submitted by a receiver of the echo is added to
        // a queue that no longer holds this one.
        mInputs.pop_front();
        perform(input);
    }
    mFlushing = false;
}

void TargetInputView::perform(Input &input)
{
    if (!input.isFile) {
        echo(input.echo);
        sendToTarget(input.send);
        return;
    }
    if (!input.readable) {
        reportUnreadable(input.fileName);
        return;
    }
    // An empty file sends nothing, yet its heading and both rules are still echoed.
    if (!input.contents.isEmpty())
        sendToTarget(input.contents);
    echo(tr("Sending contents of \"%1\":").arg(input.fileName));
    echo(kRule);
    echo(input.contents);
    echo(kRule);
}

void TargetInputView::reportUnreadable(const QString &fileName)
{
    auto *box
        = new QMessageBox(QMessageBox::Critical, tr("Cannot open file"),
                          tr("%1 can't open \"%2\"\nCheck you have permission to access this file.")
                              .arg(friendlyToolName(), fileName),
                          QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Does not wait for the user, so the inputs behind the unreadable file go on while the box is
    // open.
    box->open();
}

void TargetInputView::echo(const QString &text)
{
    // A short text also has to queue when others wait, or it would overtake them: the rule that
    // closes a long file's echo comes after the file's last piece.
    if (mEchoes.empty() && text.size() <= EchoPieceSize) {
        emit inputReceived(text);
        return;
    }
    mEchoes.push_back(text);
    if (!mEchoTimer.isActive())
        mEchoTimer.start();
}

void TargetInputView::echoNextPieces()
{
    // At most EchoPieceSize characters per turn: whole short texts while
    // they fit, or else the next part of a long one, cut after a line end
    // in the part's second half where there is one, and never inside a
    // surrogate pair.
    int budget = EchoPieceSize;
    while (!mEchoes.empty() && budget > 0) {
        const QString &front = mEchoes.front();
        const int left = front.size() - mEchoOffset;
        if (left <= budget) {
            // Copied before pop_front, which destroys the text that front refers to.
            const QString piece = mEchoOffset == 0 ? front : front.mid(mEchoOffset);
            mEchoes.pop_front();
            mEchoOffset = 0;
            // An empty text costs one character too, so that even a long run of them uses up the
            // turn's budget.
            budget -= qMax(1, left);
            emit inputReceived(piece);
            continue;
        }
        if (budget < EchoPieceSize)
            break; // the long text starts its own turn
        int end = mEchoOffset + budget;
        // For a part starting at 0 with the full budget of 32768, a last line end at 30000 gives a
        // cut at 30001. One at 5000 lies before the middle, 16384, so the part runs to 32768 and
        // splits a line.
        const int lineEnd = front.lastIndexOf(QLatin1Char('\n'), end - 1);
        if (lineEnd >= mEchoOffset + budget / 2)
            end = lineEnd + 1;
        else if (front.at(end - 1).isHighSurrogate())
            --end;
        const QString piece = front.mid(mEchoOffset, end - mEchoOffset);
        // Offset and queue are brought up to date before the signal, since a receiver may submit
        // input that echoes in turn.
        mEchoOffset = end;
        budget = 0;
        emit inputReceived(piece);
    }
    if (!mEchoes.empty())
        mEchoTimer.start();
}

void TargetInputView::clear()
{
    pInputL->clear();
}

void TargetInputView::morphToInteractiveInputEnabled(bool enabled)
{
    inputContainer->setEnabled(enabled);
    const QString tool = friendlyToolName();
    const MPIVersionInfo info = currentMPIVersionInfo();
    const QString paradigm = Nomenclature::paradigm(false, true);
    if (enabled) {
        if (onlySendToMpiRun()) {
            // Only the file name is shown, so a path such as /usr/bin/mpiexec appears as mpiexec.
            QString starter = QFileInfo(info.getMPIExecutableName()).fileName();
            if (starter.isEmpty())
                starter = QStringLiteral("mpirun");
            onlyProcessZeroLabel->setText(
                tr("Note: %1 can only send input to the %2 process with this %3 implementation")
                    .arg(tool, starter, paradigm));
            onlyProcessZeroLabel->show();
        } else {
            onlyProcessZeroLabel->hide();
        }
        return;
    }
    clear();
    const KIVConfig *config = KIVConfig::getInstance();
    // Tested before the MPI implementation's abilities, so an attached session gets the advice
    // about its own terminal even where the implementation takes no input at all.
    if (config && config->attachModeEnabled) {
        onlyProcessZeroLabel->setText(
            tr("%1 cannot send input to a program it has attached to.\nUse the terminal that "
               "started your program to send input (and to see its output).")
                .arg(tool));
        onlyProcessZeroLabel->show();
    } else if (info.canSendInput() == MPIVersionInfo::SendNowhere) {
        onlyProcessZeroLabel->setText(
            tr("%1 cannot send input to a program started with this %2 implementation.")
                .arg(tool, paradigm));
        onlyProcessZeroLabel->show();
    }
}

#include "targetinputview.moc"
