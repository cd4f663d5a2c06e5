/*
 * Plays the back end of a debugger session inside one process. A "sendMessage" call caught in
 * invokeSlot() goes to received(), which parses and records the command, then picks a function set
 * with setAnswer() or else builtInAnswer(). The resulting XML texts pass through deliver() and
 * inject(), which queue them as signals of the launch object, so an answer arrives from the event
 * loop and not inside the call that asked. The static text builders make single answers, while the
 * setters install scripts that combine them per rank. File reads and removals are answered
 * directly from an in-memory table.
 */
#include "scriptedbackend.h"
#include "stacktext.h"

#include "common/portal/fileoperation.h"
#include "common/portal/portalobject.h"
#include "common/portal/remotefileinfo.h"
#include "common/protocol/command.h"
#include "common/protocol/exception.h"
#include "common/protocol/progressresponse.h"
#include "common/protocol/response.h"
#include "common/protocol/versionresponse.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/disassemblyresponse.h"
#include "debugger/responses/filesresponse.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/interleaveddisassemblyresponse.h"
#include "debugger/responses/moduleinforesponse.h"
#include "debugger/responses/modulesresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/responses/signalsresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/pointerdetailsresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/responses/watchaddedresponse.h"
#include "debugger/responses/whatisresponse.h"
#include "debugger/values/variablesresponse.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/registerresponses.h"
#include "variablesfixture.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"

#include <QXmlStreamReader>

#include <cmath>
#include <map>

#include <QDomDocument>
#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QXmlStreamAttributes>

#include <algorithm>

namespace {

// These two class names are compared with the className given to createObject(), which is how the
// double learns the ids of the objects it has to act for. A name that differs in one character
// leaves the id unset: commands would then not reach received(), or file calls would go
// unanswered.
const QString launchSystemClass = QStringLiteral("launch::internal::LSystem2Impl");
const QString utilsClass = QStringLiteral("portal::internal::PortalUtilsImpl");
const QString receiveSignature = QStringLiteral("receiveMessage(QString)");

// The envelope every answer echoes from its command.
QString envelope(Response &response, int uid, const CompactSet<int> &ranks)
{
    // Stamps the caller's object in place before serialising, so the uid and ranks must be set
    // ahead of toString(). The front end can pair the text with its command through that uid,
    // which is why the builders take it as an argument.
    response.setCommandUid(uid);
    response.setNodeIds(ranks);
    return response.toString();
}

// These four names are the ones that start processes running. builtInAnswer() tests them twice:
// first to hand them to thread stepping, then to answer them by the stop mode.
bool isRunControl(const QString &name)
{
    return name == QLatin1String("play") || name == QLatin1String("step into")
            || name == QLatin1String("step over") || name == QLatin1String("step out");
}

} // namespace

ScriptedBackend::ScriptedBackend(QObject *parent)
    : FakePortal(parent)
{
}

ScriptedBackend::~ScriptedBackend()
{
    // Called here, in the derived destructor, because the members of this class still exist while
    // its body runs; once the base destructor takes over they are gone.
    cleanupObjects();
}

int ScriptedBackend::createObject(const QString &className, PortalObject *proxy)
{
    // The base class assigns the id and this override remembers it for the two classes it serves.
    // If a second object of the same class is created, its id replaces the first, and later
    // signals and calls are tied to the newer object.
    const int id = FakePortal::createObject(className, proxy);
    if (className == launchSystemClass)
        mLaunchSystemId = id;
    else if (className == utilsClass)
        mUtilsId = id;
    return id;
}

bool ScriptedBackend::invokeSlot(int id, const QLatin1String &slot, bool async,
                                 QGenericReturnArgument r, const QGenericArgument *args)
{
    // The base call has to come first: it logs the call, and both branches below read the
    // arguments back from that log rather than from the raw args array. An undelivered call gets
    // no reaction here.
    const bool delivered = FakePortal::invokeSlot(id, slot, async, r, args);
    if (delivered && id == mLaunchSystemId && slot == QLatin1String("sendMessage")) {
        // The list is taken before received() runs, and the log is emptied afterwards, so sent
        // commands are found through mSent and not through calls(). Clearing drops the whole log,
        // including calls of other slots made before this message.
        const QList<Call> all = calls();
        received(all.last().arguments.value(0).toString());
        clearCalls();
    }
    if (delivered && id == mUtilsId && id >= 0)
        answerFileCall(slot, r);
    return delivered;
}

void ScriptedBackend::setRemoteFile(const QString &path, const QByteArray &content)
{
    // The portal objects are set up before the file is stored, since answerFileCall() is reached
    // only for the id that createObject() noted for the utilities class. Storing a path again
    // replaces its content.
    initObjectsExcludingSessionLaunch();
    mRemoteFiles.insert(path, content);
}

// "readFile" answers the file's bytes (as text for a text read), "removeFile"
// forgets it; a path that is not there is a missing source either way.
void ScriptedBackend::answerFileCall(const QLatin1String &slot, QGenericReturnArgument r)
{
    // Without return storage there is nowhere to write a result, and the static casts below would
    // have no object to assign to.
    if (!r.data())
        return;
    const Call call = lastCall();
    const QString path = call.arguments.value(0).toString();
    // Looked up before the removal below, so that "removeFile" can still report whether the path
    // existed. Removing the same path twice therefore gives success first and SourceMissing the
    // second time.
    const bool present = mRemoteFiles.contains(path);
    const FileSystemError missing(FileSystemError::SourceMissing,
                                  QStringLiteral("No such file: %1").arg(path));
    // The slot name alone is not enough: r.data() is an untyped pointer, and the assignment is
    // valid only if the caller's storage really is of the type written. The recorded result type
    // is checked for that reason, here and for "removeFile".
    if (slot == QLatin1String("readFile") && call.resultType == QLatin1String("FileOperation")) {
        // The second argument selects the type inside the QVariant: true gives a QString decoded
        // from UTF-8, false or an absent argument gives the untouched QByteArray. An existing
        // empty file is answered as empty content, not as an error, because presence is tested
        // separately.
        const bool text = call.arguments.value(1).toBool();
        const QByteArray bytes = mRemoteFiles.value(path);
        *static_cast<FileOperation *>(r.data()) = !present
                ? FileOperation(missing)
                : FileOperation(text ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes));
    } else if (slot == QLatin1String("removeFile")
               && call.resultType == QLatin1String("FileSystemError")) {
        mRemoteFiles.remove(path);
        *static_cast<FileSystemError *>(r.data()) = present ? FileSystemError() : missing;
    }
}

QList<ScriptedBackend::Sent> ScriptedBackend::sentNamed(const QString &name) const
{
    // Keeps the order of arrival. Messages that failed to parse are in mSent too, but with an
    // empty name, so they do not turn up under a real command name.
    QList<Sent> named;
    for (const Sent &command : mSent) {
        if (command.name == name)
            named.append(command);
    }
    return named;
}

void ScriptedBackend::setAnswer(const QString &commandName, const Answer &answer)
{
    // There is one function per command name and a later call replaces the earlier one. It takes
    // precedence over builtInAnswer() for that name, including the bookkeeping done there: a
    // scripted "play", for example, adds nothing to mRunning or mThreadRuns. Returning an empty
    // list leaves the command unanswered.
    mAnswers.insert(commandName, answer);
}

RemoteFileInfo ScriptedBackend::getFileInfo(const QString &filename)
{
    // With mLocalFileInfo set, the details come from the real file system of the machine running
    // this code; otherwise the fake portal decides.
    return mLocalFileInfo ? RemoteFileInfo(QFileInfo(filename)) : FakePortal::getFileInfo(filename);
}

void ScriptedBackend::received(const QString &message)
{
    QDomDocument doc;
    QString error;
    Sent sent;
    sent.text = message;
    // Text that does not parse is still recorded, with just its text filled in, so that it can be
    // inspected later. It gets no answer, as there is no uid to echo.
    if (!Response::parseDocument(doc, message, &error)) {
        mSent.append(sent);
        return;
    }
    const QDomElement element = doc.documentElement();
    const Command command(element);
    sent.name = command.getName();
    sent.target = command.getTarget();
    // A command read from its text leaves out "path" and "response": they
    // are the back end's to read, so the double reads them itself.
    sent.path = element.attribute(QStringLiteral("path"));
    sent.nodes = command.getTargetNodes();
    sent.broadcast = command.isBroadcast();
    sent.uid = command.getUid();
    sent.responseExpected = element.attribute(QStringLiteral("response")) == QLatin1String("yes");
    sent.parameters = command.parameters();
    // Recording and noting the thread selection both precede the answer. A scripted function can
    // thus find its own command in sentNamed(), and it sees the thread mode and selected thread as
    // they are after this command. The selection is noted even when a script replaces the built-in
    // answer.
    mSent.append(sent);
    noteThreadSelection(sent);

    const auto scripted = mAnswers.constFind(sent.name);
    deliver(scripted != mAnswers.constEnd() ? (*scripted)(sent) : builtInAnswer(sent));
}

CompactSet<int> ScriptedBackend::answeringRanks(const Sent &command) const
{
    // Adds mExtraRanks to the ranks the command named, which lets an answer claim ranks that were
    // not asked. With nodes 0-1 and an extra rank 4 the answer covers 0, 1 and 4. Scripts that use
    // command.nodes directly are not affected by mExtraRanks, so choose between the two
    // deliberately when adding an answer.
    CompactSet<int> ranks = command.nodes;
    ranks.unite(mExtraRanks);
    return ranks;
}

QStringList ScriptedBackend::builtInAnswer(const Sent &command)
{
    // The branches are tried by command name, and a name that matches none falls to the end and
    // yields an empty list, meaning silence and not an error. A command the front end waits for
    // needs a branch here or a script.
    const CompactSet<int> ranks = answeringRanks(command);
    // Thread stepping is tested before the stop mode, so while mThreadStepping is on, mStopMode
    // has no influence on run commands.
    if (mThreadStepping && isRunControl(command.name))
        return threadRunAnswer(command);
    if (isRunControl(command.name)) {
        switch (mStopMode) {
        case StopMode::AtBreakpoint:
            return {stopText(command.uid, ranks, 2)};
        case StopMode::Exit:
            return {stopText(command.uid, ranks, 1)};
        case StopMode::KeepRunning:
            // No answer is sent now. The command is kept with its uid, because the stop that a
            // later "pause" produces has to answer this run command and not the pause.
            mRunning.append(command);
            return {};
        }
    }
    if (command.name == QLatin1String("pause")) {
        // Each running command is split into the ranks being paused and the rest. If uid 7 runs on
        // ranks 0-3 and a pause names rank 1, one stop is sent with uid 7 for rank 1, and uid 7
        // stays in mRunning for ranks 0, 2 and 3. A broadcast pause stops all ranks and leaves the
        // list empty. If nothing is running, no text is produced, since the pause itself is never
        // answered separately.
        QStringList stops;
        QList<Sent> stillRunning;
        for (const Sent &running : qAsConst(mRunning)) {
            const CompactSet<int> paused =
                    command.broadcast ? running.nodes : running.nodes.intersected(command.nodes);
            if (!paused.isEmpty())
                stops.append(stopText(running.uid, paused, 3, QStringLiteral("SIGINT")));
            // This also covers a command that the pause did not touch: paused is then empty, the
            // subtraction takes nothing away, and the command is carried over whole.
            if (!command.broadcast && paused != running.nodes) {
                Sent rest = running;
                rest.nodes = running.nodes.subtracted(paused);
                stillRunning.append(rest);
            }
        }
        mRunning = stillRunning;
        return stops;
    }
    // The queries that follow the process table: empty answers, so that
    // nothing stays pending.
    if (command.name == QLatin1String("check version")) {
        VersionResponse version;
        return {envelope(version, command.uid, ranks)};
    }
    if (command.name == QLatin1String("get signal list")) {
        SignalsResponse signalList;
        return {envelope(signalList, command.uid, ranks)};
    }
    if (command.name == QLatin1String("get main position")) {
        PositionResponse main(QStringLiteral("main.c"), 10, QStringLiteral("main"));
        return {envelope(main, command.uid, ranks)};
    }
    if (command.name == QLatin1String("get files")) {
        FilesResponse files;
        return {envelope(files, command.uid, ranks)};
    }
    if (command.name == QLatin1String("get threads"))
        return {threadsText(command.uid, ranks, mThreadCount)};
    if (command.name == QLatin1String("add breakpoint")) {
        BreakpointAddedResponse added(QStringLiteral("breakpoint added"));
        // Echoes the id the command proposed and reports success. The two flags are success and
        // undefined, in the order breakpointAddedText() passes them.
        added.setContent(command.parameters.value(QStringLiteral("id")).toInt(), true, false,
                         QString());
        return {envelope(added, command.uid, ranks)};
    }
    // ---- Raw commands ----
    if (command.name == QLatin1String("raw input")) {
        const QString typed = command.parameters.value(QStringLiteral("debugger cmd")).toString();
        // Answers rank by rank instead of once for the set, because each rank's output differs. A
        // range's end is exclusive, so ranks 0-2 are held as first 0 and end 3 and produce three
        // texts, all with the same uid.
        QStringList texts;
        for (const Range<int> &range : ranks)
            for (int rank = range.first; rank < range.end; ++rank)
                texts.append(rawOutputText(command.uid, CompactSet<int>(rank),
                                           rawOutputLine(typed, rank), rawErrorLine(typed, rank)));
        return texts;
    }
    // ---- End of raw commands ----
    if (command.name == QLatin1String("evaluate expression")) {
        // With mProgressBeforeValue on, two texts carry the same uid, the progress report first.
        // The order matters, as the value is the one that completes the request.
        QStringList texts;
        if (mProgressBeforeValue)
            texts.append(progressText(command.uid, ranks, 0.5f));
        texts.append(valueText(command.uid, ranks, QStringLiteral("42")));
        return texts;
    }
    // The function is built and called on the spot, so a change made through setLocals() applies
    // from the next command on.
    if (command.name == QLatin1String("get variables"))
        return variablesAnswer(mLocals, mLocalsLanguage)(command);
    return {};
}

void ScriptedBackend::deliver(const QStringList &texts)
{
    // A duplicate follows its text directly: for texts A and B the order is A, A, B, B.
    for (const QString &text : texts) {
        inject(text);
        if (mDuplicateAnswers)
            inject(text);
    }
}

void ScriptedBackend::inject(const QString &text)
{
    // Three paths are possible. Without a launch object the text itself is queued and the id is
    // checked again at delivery, without regard to mHold. With mHold on, the encoded signal is
    // stored until release(). Otherwise it is queued at once. Queuing keeps the answer out of the
    // sendMessage call still on the stack, and calls queued to the same object run in the order
    // they were posted.
    if (mLaunchSystemId < 0) {
        // Nothing to encode for yet; the delivery looks again.
        QMetaObject::invokeMethod(this, [this, text]() { injectNow(text); }, Qt::QueuedConnection);
        return;
    }
    // Encoded now and not at delivery, so a held or queued answer stays bound to the launch object
    // that existed when it was injected.
    QByteArray emission = encodeSignal(mLaunchSystemId, receiveSignature, {text});
    if (mHold) {
        mHeld.append(std::move(emission));
        return;
    }
    QMetaObject::invokeMethod(this, [this, emission]() { emitEncoded(emission); },
                              Qt::QueuedConnection);
}

void ScriptedBackend::release()
{
    // Holding ends before the stored signals are posted, and the list is emptied by the exchange,
    // so a second release() posts nothing. The signals go out in the order they were held, and
    // anything injected afterwards queues up behind them.
    mHold = false;
    const QList<QByteArray> held = std::exchange(mHeld, {});
    for (const QByteArray &emission : held) {
        QMetaObject::invokeMethod(this, [this, emission]() { emitEncoded(emission); },
                                  Qt::QueuedConnection);
    }
}

void ScriptedBackend::injectNow(const QString &text)
{
    // By now the launch object may have been created. If it has not, the text is dropped silently
    // and not retried.
    if (mLaunchSystemId >= 0)
        emitSignal(mLaunchSystemId, receiveSignature, {text});
}

QString ScriptedBackend::exceptionText(int uid, const CompactSet<int> &ranks, int code,
                                       const QString &message)
{
    Exception error(code, message);
    return envelope(error, uid, ranks);
}

QString ScriptedBackend::stopText(int uid, const CompactSet<int> &ranks, int state,
                                  const QString &signal)
{
    StopResponse stop;
    auto *status = new StatusResponse;
    status->setContent(QList<int>(), signal, state, 0);
    stop.setContent(new PositionResponse(QStringLiteral("main.c"), 10, QStringLiteral("main")),
                    status);
    return envelope(stop, uid, ranks);
}

QString ScriptedBackend::threadsText(int uid, const CompactSet<int> &ranks, int threadCount)
{
    // Ids follow from the index: the first thread has debugger id 1, unique id 100 and display id
    // 1, the second 2, 101 and 2. The debugger id is the number that thread selection and
    // setThreadOutcomes() work with. The active index is zero even when threadCount is 0 and the
    // list is empty.
    ThreadsResponse threads;
    QList<ThreadResponse *> list;
    for (int i = 0; i < threadCount; ++i) {
        auto *thread = new ThreadResponse;
        auto *stack = new StackResponse;
        stack->setContent(0, {QStringLiteral("main")},
                          {new PositionResponse(QStringLiteral("main.c"), 10,
                                                QStringLiteral("main"))});
        thread->setContent(TypesafeIndex<ThreadDebuggerIdTag>(i + 1),
                           TypesafeIndex<ThreadUniqueIdTag>(100 + i), stack, QString(), false);
        thread->setDisplayId(TypesafeIndex<ThreadDisplayIdTag>(i + 1));
        list.append(thread);
    }
    threads.setContent(TypesafeIndex<ThreadIndexTag>::ZERO, list);
    return envelope(threads, uid, ranks);
}

QString ScriptedBackend::valueText(int uid, const CompactSet<int> &ranks, const QString &value)
{
    // The name x, the type int and the language C are fixed, so texts built here for different
    // ranks differ in their value alone.
    VariablesResponse variables;
    variables.addVariable(QStringLiteral("x"), nullptr, value, QStringLiteral("int"), QString(),
                          LanguageC);
    return envelope(variables, uid, ranks);
}

QString ScriptedBackend::positionText(int uid, const CompactSet<int> &ranks, const QString &file,
                                      int line, const QString &function)
{
    PositionResponse position(file, line, function);
    return envelope(position, uid, ranks);
}

QString ScriptedBackend::breakpointAddedText(const QString &name, int uid,
                                             const CompactSet<int> &ranks, int id, bool success,
                                             bool undefined)
{
    BreakpointAddedResponse added(name);
    // The error text depends on success alone; undefined is passed on independently. Use
    // breakpointRefusedText() for a refusal with a message of its own.
    added.setContent(id, success, undefined, success ? QString() : QStringLiteral("no symbol"));
    return envelope(added, uid, ranks);
}

QString ScriptedBackend::breakpointRefusedText(const QString &name, int uid,
                                               const CompactSet<int> &ranks, int id,
                                               const QString &error)
{
    BreakpointAddedResponse added(name);
    added.setContent(id, false, false, error);
    return envelope(added, uid, ranks);
}

ScriptedBackend::Answer ScriptedBackend::perRankBreakpointAnswer(int id,
                                                                 const CompactSet<int> &refusing,
                                                                 const QString &error)
{
    // Gives each rank its own answer, so that one command can succeed on some ranks and fail on
    // others. For nodes 0-2 with rank 1 refusing, the texts are added, refused, added, all with
    // the same uid and id. The answer's name follows the command, since tracepoints and
    // breakpoints share this function.
    return [id, refusing, error](const Sent &command) {
        const QString name = command.name == QLatin1String("add tracepoint")
                ? QStringLiteral("tracepoint added")
                : QStringLiteral("breakpoint added");
        QStringList texts;
        for (const Range<int> &range : command.nodes) {
            for (int rank = range.first; rank < range.end; ++rank) {
                const CompactSet<int> one(rank);
                texts << (refusing.contains(one)
                                  ? breakpointRefusedText(name, command.uid, one, id, error)
                                  : breakpointAddedText(name, command.uid, one, id, true));
            }
        }
        return texts;
    };
}

QString ScriptedBackend::stopAtBreakpointsText(int uid, const CompactSet<int> &ranks, int state,
                                               const QList<int> &ids)
{
    StopResponse stop;
    auto *status = new StatusResponse;
    // Differs from the plain stop text in naming the breakpoints that were hit and leaving the
    // signal empty.
    status->setContent(ids, QString(), state, 0);
    stop.setContent(new PositionResponse(QStringLiteral("main.c"), 10, QStringLiteral("main")),
                    status);
    return envelope(stop, uid, ranks);
}

QString ScriptedBackend::watchAddedText(int uid, const CompactSet<int> &ranks, int id,
                                        bool success, bool hardware, const QString &pinAddress)
{
    WatchAddedResponse added;
    added.setContent(id, success, hardware, QString());
    // Address and type of the pin go together: an empty address leaves out both, which is how a
    // watch that was not pinned looks.
    if (!pinAddress.isEmpty()) {
        added.setPinAddress(pinAddress);
        added.setPinType(QStringLiteral("int"));
    }
    return envelope(added, uid, ranks);
}

QString ScriptedBackend::progressText(int uid, const CompactSet<int> &ranks, float progress)
{
    ProgressResponse answer;
    answer.setContent(QStringLiteral("working"), progress);
    return envelope(answer, uid, ranks);
}

QString ScriptedBackend::debugText()
{
    // Written out literally because it is not a response: it has no uid and no ranks, and so
    // cannot be matched to a command.
    return QStringLiteral("<debug level=\"1\">tree server says hello</debug>\n");
}

QString ScriptedBackend::nodeToNodeText()
{
    // This is a command travelling towards the receiver of answers, with a fixed uid 3 and node 0.
    // The sourcepath attribute is what sets it apart from the other texts built here.
    return QStringLiteral("<command target=\"debugger\" name=\"play\" nodes=\"0\" uid=\"3\" "
                          "sourcepath=\"0.1\"/>\n");
}

QString ScriptedBackend::plainAnswerText(const QString &name, int uid,
                                         const CompactSet<int> &ranks)
{
    // Holds nothing beyond the name, uid and ranks, for commands whose answer is a mere
    // acknowledgement.
    Response answer(name);
    return envelope(answer, uid, ranks);
}

// ---- Raw commands ----

QString ScriptedBackend::rawOutputText(int uid, const CompactSet<int> &ranks,
                                       const QByteArray &output, const QByteArray &error)
{
    RawOutputResponse answer;
    answer.setContent(output, error);
    return envelope(answer, uid, ranks);
}

QByteArray ScriptedBackend::rawOutputLine(const QString &command, int rank)
{
    // The command "info" on rank 2 gives "info answered by rank 2" and a newline. Output and error
    // lines are worded differently, so the two streams can be told apart, and the rank in the text
    // shows whose output it is.
    return QStringLiteral("%1 answered by rank %2\n").arg(command).arg(rank).toUtf8();
}

QByteArray ScriptedBackend::rawErrorLine(const QString &command, int rank)
{
    return QStringLiteral("%1 warned on rank %2\n").arg(command).arg(rank).toUtf8();
}

// ---- End of raw commands ----

// ---- Thread stepping: thread mode, thread selection, per-thread runs ----

void ScriptedBackend::setThreadOutcomes(int debuggerId, const QList<ThreadOutcome> &outcomes)
{
    // The key is a debugger id, or AllThreads for runs that are not limited to one thread. The
    // outcomes are used up one per run, and setting the list again starts the script afresh.
    mThreadOutcomes.insert(debuggerId, outcomes);
}

// "thread mode" carries "mode" (0 or 1), "set thread" its "thread id" in the
// text form of a debugger id; both apply to every rank they name.
void ScriptedBackend::noteThreadSelection(const Sent &command)
{
    const bool mode = command.name == QLatin1String("thread mode");
    if (!mode && command.name != QLatin1String("set thread"))
        return;
    const QString value =
            command.parameters.value(mode ? QStringLiteral("mode") : QStringLiteral("thread id"))
                    .toString();
    // The two parameters are written differently: the mode is a plain number, while the thread id
    // has to be parsed by the index type that produced its text form. The number is then stored
    // for each named rank in the matching table.
    const int number = mode ? value.toInt()
                            : TypesafeIndex<ThreadDebuggerIdTag>::fromString(value).value();
    for (const Range<int> &range : command.nodes) {
        for (int rank = range.first; rank < range.end; ++rank)
            (mode ? mThreadModes : mSelectedThreads).insert(rank, number);
    }
}

QStringList ScriptedBackend::threadRunAnswer(const Sent &command)
{
    const CompactSet<int> ranks = answeringRanks(command);
    // The first rank speaks for the whole command: its mode and selected thread decide the outcome
    // for all ranks answered. An empty set gives rank -1. Ranks with differing selections
    // therefore have to be sent separate commands to get separate outcomes.
    const int rank = ranks.isEmpty() ? -1 : (*ranks.begin()).first;
    // A selected thread counts only in thread mode 1. In any other mode the run is booked under
    // AllThreads, even if "set thread" was sent before.
    const int thread = threadMode(rank) == 1 ? selectedThread(rank) : AllThreads;
    // Builds one log line per run. Thread 2 of rank 0 with "step over" and a depth of 1 gives "0:2
    // step over depth=1"; a "play" outside thread mode gives "0:all play". Depth and step type
    // appear only when the command carried them.
    QString run = QStringLiteral("%1:%2 %3")
                          .arg(rank)
                          .arg(thread == AllThreads ? QStringLiteral("all")
                                                    : QString::number(thread))
                          .arg(command.name);
    const QString depth = command.parameters.value(QStringLiteral("depth")).toString();
    const QString stepType = command.parameters.value(QStringLiteral("step type")).toString();
    if (!depth.isEmpty())
        run += QStringLiteral(" depth=") + depth;
    if (!stepType.isEmpty())
        run += QLatin1Char(' ') + stepType;
    mThreadRuns.append(run);

    ThreadOutcome outcome;
    auto outcomes = mThreadOutcomes.find(thread);
    // Outcomes are taken from the front until one is left, and that one repeats. With the list A,
    // B the first run gets A and all later runs get B. A thread with no script gets a
    // default-constructed ThreadOutcome.
    if (outcomes != mThreadOutcomes.end() && !outcomes->isEmpty())
        outcome = outcomes->size() > 1 ? outcomes->takeFirst() : outcomes->first();
    switch (outcome.kind) {
    case ThreadOutcome::Stopped:
        return {stopText(command.uid, ranks, 4)};
    case ThreadOutcome::AtBreakpoint:
        return {stopAtBreakpointsText(command.uid, ranks, 2, {outcome.breakpointId})};
    case ThreadOutcome::Exit:
        return {stopText(command.uid, ranks, 1)};
    case ThreadOutcome::KeepRunning:
        // Joins the same list that the stop mode uses, so an ordinary "pause" also ends this run
        // and answers with its uid.
        mRunning.append(command);
        return {};
    }
    return {};
}

// ---- end of thread stepping ----
// ---- Thread lists: stacks, GPU kernels, hidden and system threads ----

namespace {

StackResponse *scriptedStack(const ScriptedBackend::ScriptedThread &scripted)
{
    // The script lists callers first, whereas frame 0 is the innermost function, hence the
    // reversal. For "main;work" frame 0 becomes "#0 0x400000 in work () at work.c:10" and frame 1
    // "#1 0x400010 in main () at main.c:11". Empty parts are skipped, so a trailing semicolon adds
    // no frame.
    QStringList functions = scripted.stack.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::reverse(functions.begin(), functions.end());
    QStringList lines;
    QList<PositionResponse *> positions;
    for (int i = 0; i < functions.size(); ++i) {
        const QString &function = functions.at(i);
        const QString file = function + QStringLiteral(".c");
        lines << QStringLiteral("#%1 0x%2 in %3 () at %4:%5")
                         .arg(i)
                         .arg(0x400000 + 16 * i, 0, 16)
                         .arg(function, file)
                         .arg(10 + i);
        positions << new PositionResponse(file, 10 + i, function);
    }
    auto *stack = new StackResponse;
    // Explicit lines replace just the printed text. The positions still come from the function
    // names, so a script with lines but no stack yields text without positions.
    stack->setContent(scripted.frame, scripted.lines.isEmpty() ? lines : scripted.lines,
                      positions);
    return stack;
}

QString flag(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

QList<ScriptedBackend::ScriptedThread> ScriptedBackend::threadsFromStacks(
        const QStringList &stacks)
{
    // One thread per stack, in the same order; all other fields keep their defaults and can be
    // changed on the returned list.
    QList<ScriptedThread> threads;
    for (const QString &stack : stacks) {
        ScriptedThread thread;
        thread.stack = stack;
        threads.append(thread);
    }
    return threads;
}

QString ScriptedBackend::threadsText(int uid, const CompactSet<int> &ranks,
                                     const QList<ScriptedThread> &threads, int active, int hidden)
{
    // Flags and counts that the answer classes only read are given to them
    // as the back end's attributes.
    ThreadsResponse answer;
    QXmlStreamAttributes listAttributes;
    listAttributes.append(QStringLiteral("name"), QStringLiteral("threads"));
    listAttributes.append(QStringLiteral("hidden_count"),
                          TypesafeIndex<ThreadIndexTag>(hidden).toString());
    // The name and hidden count have to go in through readAttributes(), and the threads follow
    // through setContent() at the end. Each thread is filled in the same two steps.
    answer.readAttributes(QStringLiteral("response"), listAttributes);
    QList<ThreadResponse *> list;
    for (int i = 0; i < threads.size(); ++i) {
        const ScriptedThread &scripted = threads.at(i);
        QXmlStreamAttributes attributes;
        attributes.append(QStringLiteral("name"), QStringLiteral("thread"));
        attributes.append(QStringLiteral("gid"),
                          TypesafeIndex<ThreadDebuggerIdTag>(i + 1).toString());
        attributes.append(QStringLiteral("id"),
                          TypesafeIndex<ThreadUniqueIdTag>(100 + i).toString());
        attributes.append(QStringLiteral("atbreakpoint"), flag(scripted.atBreakpoint));
        attributes.append(QStringLiteral("is_omp_control"), flag(scripted.ompControl));
        attributes.append(QStringLiteral("is_system"), flag(scripted.system));
        attributes.append(QStringLiteral("architecture"),
                          scripted.gpu ? ThreadResponse::ARCHITECTURE_GPU_CUDA
                                       : QStringLiteral("x86_64"));
        attributes.append(QStringLiteral("modelid"),
                          TypesafeIndex<ThreadModelIdTag>(scripted.modelId).toString());
        // A display id of -2 stands for "number by position", so the thread at index 3 shows 4.
        // Any other value is passed on as given, -1 included.
        attributes.append(QStringLiteral("displayid"),
                          TypesafeIndex<ThreadDisplayIdTag>(
                                  scripted.displayId == -2 ? i + 1 : scripted.displayId)
                                  .toString());
        // Null and empty differ here: a null extra leaves the attribute out, while an empty one is
        // written as an empty attribute.
        if (!scripted.extra.isNull())
            attributes.append(QStringLiteral("extra"), scripted.extra);
        auto *thread = new ThreadResponse;
        thread->readAttributes(QStringLiteral("response"), attributes);
        // Either source is enough for a stack. A thread with neither is sent without one, which is
        // different from a stack that has no frames.
        const bool hasStack = !scripted.stack.isEmpty() || !scripted.lines.isEmpty();
        if (scripted.gpu) {
            // A GPU thread carries its stack on a thread range, not on itself. The kernel is one
            // block of 64 threads, from index 0 to 63, all at the same place, with the first as
            // the current one. The file is the kernel's name with ".cu" and the line is 5.
            QExplicitlySharedDataPointer<GpuThreadsResponse> kernel(new GpuThreadsResponse);
            kernel->setActive(true);
            kernel->setDeviceNumber(0);
            kernel->setKernel(new PositionResponse(scripted.kernel + QStringLiteral(".cu"), 5,
                                                   scripted.kernel));
            const GpuThreadIdx low(0, 0, 0, 0, 0, 0);
            const GpuThreadIdx high(0, 0, 0, 63, 0, 0);
            kernel->setDimensions(GpuThreadIdx(1, 1, 1, 64, 1, 1));
            kernel->setCurrent(low);
            GpuThreadRange range(low, high, 64);
            // Set before the range is given to the kernel, since it is passed on twice, once into
            // the list and once as the current range, and both are meant to show the same stack.
            if (hasStack)
                range.setStack(scriptedStack(scripted));
            kernel->addThreadRange(range);
            kernel->setCurrentRange(range);
            thread->setGpuThreads(kernel);
        } else if (hasStack) {
            thread->setStack(scriptedStack(scripted));
        }
        list.append(thread);
    }
    answer.setContent(TypesafeIndex<ThreadIndexTag>(active), list);
    return envelope(answer, uid, ranks);
}

void ScriptedBackend::setThreads(const QList<ScriptedThread> &threads, int active, int hidden)
{
    // Replaces the built-in list, so mThreadCount no longer matters. The ranks are worked out when
    // the command arrives, so a later change of mExtraRanks still takes effect, while threads,
    // active and hidden are fixed by the capture.
    setAnswer(QStringLiteral("get threads"), [this, threads, active, hidden](const Sent &command) {
        return QStringList {threadsText(command.uid, answeringRanks(command), threads, active,
                                        hidden)};
    });
}

// ---- end of thread lists ----

// ---- Signals ----
QList<ScriptedBackend::SentSignal> ScriptedBackend::sentSignals() const
{
    QList<SentSignal> signalsSent;
    // Decodes the recorded commands anew on each call, in the order they were sent. An absent
    // signal number reads as 0. The flag for all threads accepts both "yes" and "true"; anything
    // else, or nothing, counts as false.
    for (const Sent &sent : sentNamed(QStringLiteral("send_signal"))) {
        SentSignal signal;
        signal.nodes = sent.nodes;
        signal.signum = sent.parameters.value(QStringLiteral("signum")).toInt();
        signal.target = sent.parameters.value(QStringLiteral("signal_target")).toString();
        const QString all = sent.parameters.value(QStringLiteral("all threads")).toString();
        signal.allThreads = all == QLatin1String("yes") || all == QLatin1String("true");
        signalsSent.append(signal);
    }
    return signalsSent;
}
// ---- End of signals ----

// ---- Parallel stacks: "get parallel stack model" ----

QString ScriptedBackend::parallelStackText(int uid, int rank, const QStringList &stacks,
                                           bool currentGroup, bool mergeUsesAddress)
{
    PSVResponse tree;
    // The argument and the tree's property have opposite senses, hence the negation. The tree is
    // built for one rank, and merging the ranks' trees is left to the receiver.
    tree.setMergeIgnoresAddress(!mergeUsesAddress);
    StackText::addToTree(tree, CompactSet<int>(rank), stacks, currentGroup);
    return envelope(tree, uid, CompactSet<int>(rank));
}

void ScriptedBackend::setParallelStacks(const QStringList &defaultStacks,
                                        const QHash<int, QStringList> &stacksByRank)
{
    setAnswer(QStringLiteral("get parallel stack model"),
              [this, defaultStacks, stacksByRank](const Sent &command) {
                  // The group, the merge mode and the focus are read from each command, so one
                  // script serves any view the front end asks for. A rank in stacksByRank uses its
                  // own stacks, even an empty list; other ranks use defaultStacks.
                  CompactSet<int> group;
                  group.parseRanges(
                          command.parameters.value(QStringLiteral("currentGroupRanks")).toString());
                  const bool byAddress =
                          command.parameters.value(QStringLiteral("merge uses address")).toString()
                          == QLatin1String("yes");
                  const bool oneThread =
                          command.parameters.value(QStringLiteral("focus")).toString()
                          == QLatin1String("thread");
                  QStringList texts;
                  for (const Range<int> &range : answeringRanks(command)) {
                      for (int rank = range.first; rank < range.end; ++rank) {
                          QStringList stacks = stacksByRank.value(rank, defaultStacks);
                          // Focusing on one thread is imitated by keeping the first stack and
                          // dropping the others.
                          if (oneThread && stacks.size() > 1)
                              stacks = stacks.mid(0, 1);
                          texts.append(parallelStackText(command.uid, rank, stacks,
                                                         group.contains(CompactSet<int>(rank)),
                                                         byAddress));
                      }
                  }
                  // Reverses the order of arrival without touching the contents: ranks 0, 1, 2
                  // answer as 2, 1, 0. The switch is read at answer time, so it can be changed
                  // after the script is set.
                  if (mPsvReversed)
                      std::reverse(texts.begin(), texts.end());
                  return texts;
              });
}

// ---- end of parallel stacks ----


QString ScriptedBackend::stopText(int uid, const CompactSet<int> &ranks, const ScriptedStop &stop)
{
    StopResponse answer;
    // The position is set on its own, so that a stop without a status still says where it
    // happened.
    answer.setPosition(new PositionResponse(QStringLiteral("main.c"), 10, QStringLiteral("main")));
    if (stop.withStatus) {
        auto *status = new StatusResponse;
        status->setContent(stop.breakpoints, stop.signal, stop.state, 0);
        // Unset values leave their part out: a null target, a negative thread and a null memory
        // error reason add nothing. The stop thread is a unique id, so the values that match the
        // thread lists built here start at 100, not at 1.
        if (!stop.newTarget.isNull())
            status->setNewTarget(stop.newTarget);
        if (stop.stopThread >= 0)
            status->setStopThread(TypesafeIndex<ThreadUniqueIdTag>(stop.stopThread));
        answer.setContent(status);
    }
    if (!stop.memoryErrorReason.isNull()) {
        auto *signal = new SignalResponse;
        signal->setContent(stop.memoryErrorReason, QStringLiteral("0x1000"));
        answer.setSignal(signal);
    }
    answer.addDeletedWatches(stop.deletedWatches);
    answer.setGpuContextEvent(stop.gpuContextEvent);
    return envelope(answer, uid, ranks);
}

MemoryUsageResponse::UsageTable ScriptedBackend::usageTable(int rank, const QList<quint64> &sizes,
                                                            quint64 otherSize)
{
    // Totals are kept in step with the rows. For sizes 100 and 50 with an other size of 10, the
    // rows are f0 with count 1 and f1 with count 2, the other count is 1, and the totals come to
    // size 160 and count 4. Each row has a single path from main, so its cumulative numbers equal
    // its own.
    MemoryUsageResponse::UsageTable table;
    table.rank = rank;
    table.otherSize = otherSize;
    table.otherCount = otherSize > 0 ? 1 : 0;
    table.totalSize = otherSize;
    table.totalCount = table.otherCount;
    for (int i = 0; i < sizes.size(); ++i) {
        MemoryUsageResponse::UsageItem item;
        item.prettyAddress = QStringLiteral("f%1 (f%1.c:%1)").arg(i);
        // A memory-kind row names its location by the location's key.
        item.key = item.prettyAddress;
        item.size = sizes.at(i);
        item.count = i + 1;
        item.cumulativeSize = item.size;
        item.cumulativeCount = item.count;
        MemoryUsageResponse::BacktraceItem path;
        path.size = item.size;
        path.count = item.count;
        path.backtrace = QStringList{QStringLiteral("main"), QStringLiteral("f%1").arg(i)};
        item.backtraceItems.append(path);
        table.items.append(item);
        // The memory-kind row is a copy of the location row without its backtraces. It is not
        // added to the totals again, as both lists describe the same allocations.
        MemoryUsageResponse::UsageItem kind = item;
        kind.backtraceItems.clear();
        table.memkindItems.append(kind);
        table.totalSize += item.size;
        table.totalCount += item.count;
    }
    return table;
}

QString ScriptedBackend::memoryUsageText(int uid, int rank,
                                         const MemoryUsageResponse::UsageTable *table)
{
    MemoryUsageResponse usage;
    // A null table still makes a valid answer, just one with no table in it. That lets a rank
    // without data reply instead of leaving the request pending.
    if (table)
        usage.addUsageTable(*table);
    return envelope(usage, uid, CompactSet<int>(rank));
}

void ScriptedBackend::setMemoryUsage(const QHash<int, MemoryUsageResponse::UsageTable> &tables)
{
    setAnswer(QStringLiteral("get memory usage"), [this, tables](const Sent &command) {
        QStringList texts;
        for (const Range<int> &range : answeringRanks(command)) {
            for (int rank = range.first; rank < range.end; ++rank) {
                // One text per answering rank, whether it has a table or not. The pointer refers
                // into the captured hash and is used only during this call. The overload that also
                // takes the full ranks writes to the same command name, so whichever was called
                // last is in force.
                const auto found = tables.constFind(rank);
                texts.append(memoryUsageText(command.uid, rank,
                                             found == tables.constEnd() ? nullptr : &*found));
            }
        }
        return texts;
    });
}

// ---- Fortran modules ----

QString ScriptedBackend::modulesText(int uid, const CompactSet<int> &ranks,
                                     const QStringList &modules, int supportLevel)
{
    ModulesResponse answer(supportLevel);
    for (const QString &module : modules)
        answer.addModule(module);
    return envelope(answer, uid, ranks);
}

QString ScriptedBackend::moduleInfoText(int uid, const CompactSet<int> &ranks,
                                        const QStringList &procedures,
                                        const QStringList &variables)
{
    ModuleInfoResponse answer;
    for (const QString &procedure : procedures)
        answer.addProc(procedure);
    for (const QString &variable : variables)
        answer.addVar(variable);
    return envelope(answer, uid, ranks);
}

void ScriptedBackend::setFortranModules(const QStringList &modules, int supportLevel)
{
    setAnswer(QStringLiteral("get modules"), [this, modules, supportLevel](const Sent &command) {
        return QStringList{modulesText(command.uid, answeringRanks(command), modules,
                                       supportLevel)};
    });
}

void ScriptedBackend::setFortranModuleInfo(const QString &module, const QStringList &procedures,
                                           const QStringList &variables)
{
    // Adds to a shared table, and the script reads that table when the command comes. Modules can
    // thus be described one by one in any order, although each call installs the script again. A
    // module that was not described is answered with empty lists.
    mModuleInfo.insert(module, qMakePair(procedures, variables));
    setAnswer(QStringLiteral("get module info"), [this](const Sent &command) {
        const auto entries =
                mModuleInfo.value(command.parameters.value(QStringLiteral("module")).toString());
        return QStringList{moduleInfoText(command.uid, answeringRanks(command), entries.first,
                                          entries.second)};
    });
}

// ---- end of Fortran modules ----

// ---- Types and function addresses ----

QString ScriptedBackend::typeText(int uid, const CompactSet<int> &ranks, const QString &type)
{
    WhatisResponse whatis;
    whatis.setContent(type);
    return envelope(whatis, uid, ranks);
}

QString ScriptedBackend::functionText(int uid, const CompactSet<int> &ranks, const QString &file,
                                      int line, const QString &function, quint64 address)
{
    PositionResponse position(file, line, function);
    // The address is set apart from the constructor's place; that is what distinguishes this text
    // from positionText().
    position.address = address;
    return envelope(position, uid, ranks);
}

void ScriptedBackend::setTypes(const QHash<QString, QString> &typesByExpression)
{
    setAnswer(QStringLiteral("get type"), [this, typesByExpression](const Sent &command) {
        const QString var = command.parameters.value(QStringLiteral("var")).toString();
        // An expression that is not in the table is answered with an empty type, so the request
        // still completes.
        return QStringList {
                typeText(command.uid, answeringRanks(command), typesByExpression.value(var))};
    });
}
// ---- end of types and function addresses ----

// ---- Disassembly ----

void ScriptedBackend::setDisassembly(const QString &file, const QStringList &interleavedLines,
                                     const QStringList &rawLines)
{
    // The two commands have separate scripts, and both are replaced on each call: "/m" returns
    // source and instructions together for one file, the plain form returns parsed instructions.
    // Both answer for the command's own ranks and disregard mExtraRanks.
    setAnswer(QStringLiteral("disassemble /m"), [file, interleavedLines](const Sent &command) {
        return QStringList {
                interleavedDisassemblyText(command.uid, command.nodes, file, interleavedLines)};
    });
    setAnswer(QStringLiteral("disassemble"), [rawLines](const Sent &command) {
        return QStringList {disassemblyText(command.uid, command.nodes, rawLines)};
    });
}

QString ScriptedBackend::interleavedDisassemblyText(int uid, const CompactSet<int> &ranks,
                                                    const QString &file,
                                                    const QStringList &lines)
{
    InterleavedDisassemblyResponse answer;
    answer.fileName(file);
    for (const QString &line : lines)
        answer.addInstruction({line});
    return envelope(answer, uid, ranks);
}

QString ScriptedBackend::disassemblyText(int uid, const CompactSet<int> &ranks,
                                         const QStringList &rawLines)
{
    // "   0x0000000000401106 <+0>:\t55\tpush   %rbp", optionally led by "=>".
    static const QRegularExpression instructionLine(QStringLiteral(
            "^\\s*(?:=>)?\\s*0x([0-9a-fA-F]+)(?:\\s+(<[^>]*>))?:\\t([0-9a-fA-F ]*)\\t(.*)$"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    DisassemblyResponse answer;
    answer.setAddressBits(64);
    for (const QString &line : rawLines) {
        // The sample line above gives address 0x401106, symbol "<+0>", one byte 0x55, name "push"
        // and operand "%rbp". Lines that do not fit, such as headings, are skipped. The bytes and
        // the instruction must be separated by real tabs, as that is the only mark between hex
        // digits and a name that could itself look like hex.
        const QRegularExpressionMatch match = instructionLine.match(line);
        if (!match.hasMatch())
            continue;
        DisassemblyResponse::Instruction instruction;
        instruction.address = match.captured(1).toULongLong(nullptr, 16);
        instruction.symbol = match.captured(2);
        for (const QString &byte : match.captured(3).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            instruction.bytes.append(char(byte.toUInt(nullptr, 16)));
        const QString text = match.captured(4).trimmed();
        // Splits at the first blank. An instruction without operands, such as "ret", has none, and
        // the whole text becomes the name.
        const int blank = text.indexOf(blanks);
        instruction.name = blank < 0 ? text : text.left(blank);
        instruction.operands = blank < 0 ? QString() : text.mid(blank).trimmed();
        answer.addInstruction(instruction);
    }
    return envelope(answer, uid, ranks);
}

// ---- end of disassembly ----

// ---- Locals ----
ScriptedBackend::Answer ScriptedBackend::variablesAnswer(const QString &compact,
                                                         const QString &language)
{
    return [compact, language](const Sent &command) -> QStringList {
        // The compact form is expanded to text and read through the response factory, so the
        // values are built the way a received answer would be. Registration comes first because
        // the factory has to create a VariablesResponse. If the result is some other type, the
        // cast gives null and the command stays unanswered.
        registerDebuggerResponses();
        QExplicitlySharedDataPointer<Response> answer(ResponseFactory::getFactory()->createResponse(
                variablesfixture::answer(compact, language)));
        auto *variables = dynamic_cast<VariablesResponse *>(answer.data());
        if (!variables)
            return {};
        return {envelope(*variables, command.uid, command.nodes)};
    };
}

void ScriptedBackend::setLocals(const QString &compact, const QString &language)
{
    // Only stored here; the built-in answer to "get variables" reads both values. A script set for
    // that command name would hide them.
    mLocals = compact;
    mLocalsLanguage = language;
}
// ---- end of locals ----

// ---- Cross-process comparison ----

namespace {

// The ranks that hold one text, by pointer kind (empty kind: no pointer).
using RanksByKind = std::map<QString, CompactSet<int>>;

CompactSet<int> allRanks(const RanksByKind &kinds)
{
    // Joins the sets of all kinds, including the empty kind, so ranks whose value is no pointer
    // are counted too.
    CompactSet<int> ranks;
    for (const auto &kind : kinds)
        ranks.unite(kind.second);
    return ranks;
}

// A rank list as a back end that is not asked for full lists sends it.
CompactSet<int> limitedRanks(const CompactSet<int> &ranks)
{
    // Short lists pass unchanged. For longer ones the first MaxLimitedRanges ranges are kept and
    // the true number of ranks is recorded separately, so a receiver can tell how many ranks there
    // are although it cannot name them all.
    if (ranks.rangeCount() <= CompactSet<int>::MaxLimitedRanges)
        return ranks;
    CompactSet<int> cut;
    int kept = 0;
    for (const Range<int> &range : ranks) {
        if (kept++ == CompactSet<int>::MaxLimitedRanges)
            break;
        cut.insertRange(range, true);
    }
    cut.setTotalSize(ranks.totalSize(), true, false);
    return cut;
}

// One variable holding every text with its ranks and pointer kinds.
QString comparisonText(int uid, const CompactSet<int> &answering,
                       const std::map<QString, RanksByKind> &texts, bool statistics, bool full)
{
    VariablesResponse answer;
    std::unique_ptr<StatisticsResponse> counted;
    if (statistics)
        counted = std::make_unique<StatisticsResponse>();
    // Each text becomes a small response with one value of x, which is then merged into the
    // answer. The map is sorted, so texts and kinds come in string order, whatever the order of
    // the ranks.
    for (const auto &entry : texts) {
        const CompactSet<int> ranks = allRanks(entry.second);
        // The first kind the text's pointer lies in is the value's own.
        QString firstKind;
        QString locations;
        for (const auto &kind : entry.second) {
            // The empty kind sorts first and means no pointer, so it gets no location entry. The
            // next kind in order becomes the value's own kind; if there is none, the value is
            // marked NotPointer.
            if (kind.first.isEmpty())
                continue;
            if (firstKind.isNull())
                firstKind = kind.first;
            locations += QStringLiteral("<location_ranks location=\"%1\">%2</location_ranks>")
                                 .arg(kind.first.toHtmlEscaped(), kind.second.toString(false));
        }
        const PointerLocation::Enum own = firstKind.isNull()
                ? PointerLocation::NotPointer
                : PointerLocation::fromString(firstKind);
        VariablesResponse part;
        part.addVariable(QStringLiteral("x"), nullptr, entry.first, QStringLiteral("int"),
                         QString(), LanguageC, 0, own);
        Value *value = part.getVariables().front()->firstValue();
        if (!value)
            continue;
        if (!locations.isEmpty()) {
            // The kinds are read as the front end reads them from any back end.
            value->setRanks(entry.second.at(firstKind));
            QXmlStreamReader reader(QStringLiteral("<value><pointer_location_ranks>%1"
                                                   "</pointer_location_ranks></value>")
                                            .arg(locations));
            // Moves the reader onto the value element, which is where readXml() is to start. If
            // reading fails, the locations are left out and the value itself is still sent.
            reader.readNextStartElement();
            PointerValue carrier(own, entry.first, nullptr, QStringLiteral("int"), QString(),
                                 LanguageC);
            QString error;
            if (carrier.readXml(reader, &error))
                value->mergePointerLocationRanks(carrier);
        }
        value->setRanks(full ? ranks : limitedRanks(ranks));
        // Counts the full set of ranks, even if the list sent was cut short. The minimum of 1 is
        // for a single thread's answer, which has no ranks but still is one value.
        if (counted)
            counted->addValue(entry.first, std::max<qint64>(1, ranks.totalSize()), false);
        answer.merge(nullptr, &part);
    }
    // Attached after the merging is done, and to the first variable, so an answer that holds no
    // values carries no statistics either.
    if (counted && !answer.getVariables().empty())
        answer.getVariables().front()->setStatistics(std::move(counted));
    return envelope(answer, uid, answering);
}

QString roundedText(const QString &text, int figures)
{
    bool number = false;
    const double value = text.toDouble(&number);
    // "3.14159" with 3 figures becomes "3.14". Text that is no number, and any text when figures
    // is 0 or was not given, is returned as it is.
    return number && figures > 0 ? QString::number(value, 'g', figures) : text;
}

} // namespace

ScriptedBackend::ComparedValues
ScriptedBackend::comparedValuesFromList(const QStringList &texts, const QStringList &locations)
{
    // The rank is the index into both lists. A rank beyond the end of a list gets an empty string,
    // so locations may be shorter than texts, or empty.
    return [texts, locations](int rank) {
        return ComparedValue {texts.value(rank), locations.value(rank)};
    };
}

void ScriptedBackend::setComparedValues(const ComparedValues &valueOf,
                                        const QStringList &threadValues)
{
    mComparedValues = valueOf;
    mComparedThreadValues = threadValues;
    // The counter starts again with the new values, so the first thread command after this call
    // gets the first thread value.
    mComparedThreadAnswers = 0;
    const Answer answer = [this](const Sent &command) {
        // Both comparison and plain evaluation use this command name, and the "want_ptr_loc"
        // parameter tells them apart. Without it the built-in value is sent, so ordinary
        // evaluations keep working while compared values are set.
        if (command.name == QLatin1String("evaluate expression")
            && !command.parameters.contains(QStringLiteral("want_ptr_loc")))
            return builtInAnswer(command);
        return comparisonAnswer(command);
    };
    setAnswer(QStringLiteral("evaluate expression"), answer);
    setAnswer(QStringLiteral("sample expression"), answer);
}

QStringList ScriptedBackend::comparisonAnswer(const Sent &command)
{
    const QVariantMap &parameters = command.parameters;
    const int figures = parameters.value(QStringLiteral("sigfigs")).toInt();
    const bool statistics = parameters.value(QStringLiteral("statistics")).toString()
            == QLatin1String("yes");
    const bool sampling = command.name == QLatin1String("sample expression");
    // A request without "ranks" is about threads. Nothing in the command is used to tell which
    // thread is meant, so values are dealt out in order of arrival. Once they are used up, the
    // command gets no answer. An empty value uses up a turn too and is answered with no variable.
    if (!sampling && !parameters.contains(QStringLiteral("ranks"))) {
        // One thread's answer, in the order the commands came.
        if (mComparedThreadAnswers >= mComparedThreadValues.size())
            return {};
        const QString text = mComparedThreadValues.at(mComparedThreadAnswers++);
        std::map<QString, RanksByKind> texts;
        // A thread's value names no ranks.
        if (!text.isEmpty())
            texts[roundedText(text, figures)][QString()] = CompactSet<int>();
        return {comparisonText(command.uid, command.nodes, texts, statistics, true)};
    }
    int every = 1;
    if (sampling) {
        const double probability = parameters.value(QStringLiteral("probability")).toDouble();
        // Turns the probability into a fixed step, so that sampling is repeatable: 0.25 takes each
        // fourth rank and 0.3 each third, as 3.33 rounds to 3. A probability of 0 or less gives
        // step 0, which selects nothing.
        every = probability > 0 ? std::max(1, int(std::lround(1.0 / probability))) : 0;
    }
    const bool hasMin = parameters.contains(QStringLiteral("min"));
    const bool hasMax = parameters.contains(QStringLiteral("max"));
    const QString min = parameters.value(QStringLiteral("min")).toString();
    const QString max = parameters.value(QStringLiteral("max")).toString();
    const bool full = parameters.value(QStringLiteral("full")).toString() != QLatin1String("no");
    std::map<QString, RanksByKind> texts;
    qint64 position = 0;
    for (const Range<int> &range : command.nodes) {
        // The position counts ranks within the command and is not the rank number. With step 2 and
        // nodes 5-9, ranks 5, 7 and 9 are taken.
        for (int rank = range.first; rank < range.end; ++rank, ++position) {
            if (every == 0 || position % every != 0 || !mComparedValues)
                continue;
            const ComparedValue value = mComparedValues(rank);
            const QString text = roundedText(value.text, figures);
            // The minimum is included and the maximum excluded. Both are compared as strings after
            // rounding, in the same order that sorts the map, so "10" comes before "9".
            if ((hasMin && text < min) || (hasMax && !(text < max)))
                continue;
            // Ranks are grouped by the rounded text: 1.001 and 1.002 at 3 figures both become "1"
            // and share one entry. Within it they stay apart by pointer kind.
            texts[text][value.location].insertRange(Range<int>(rank, rank + 1));
        }
    }
    return {comparisonText(command.uid, command.nodes, texts, statistics, full)};
}

QList<QMap<int, int>> ScriptedBackend::remappedNodeIds() const
{
    QList<QMap<int, int>> tables;
    for (const Sent &sent : mSent) {
        if (sent.name != QLatin1String("remap node ids"))
            continue;
        QMap<int, int> table;
        QXmlStreamReader reader(sent.text);
        // The first step enters the command element itself, whose name does not match, and the
        // next ones visit its children. Skipping each child to its end is necessary, because the
        // loop would otherwise meet the closing tag, get false and stop after the first pair.
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("nodeid")) {
                table.insert(reader.attributes().value(QStringLiteral("old")).toInt(),
                             reader.attributes().value(QStringLiteral("new")).toInt());
                reader.skipCurrentElement();
            }
        }
        // One table per command, including an empty one for a command without pairs, so the index
        // tells which remapping it was.
        tables.append(table);
    }
    return tables;
}

// ---- end of cross-process comparison ----
// ---- Pointer details ----
QString ScriptedBackend::pointerDetailsText(int uid, const CompactSet<int> &ranks,
                                            const QString &pointer, int location, quint64 size,
                                            const QString &allocatedStack,
                                            const QString &deallocatedStack, quint64 address,
                                            const QString &memkind)
{
    // An empty text gives a null stack and not an empty one, so a pointer that was never freed can
    // be described by leaving deallocatedStack empty.
    auto stackOf = [](const QString &text) {
        return std::unique_ptr<StackResponse>(text.isEmpty() ? nullptr : StackText::stack(text));
    };
    PointerDetailsResponse details;
    details.setContent(pointer, static_cast<PointerLocation::Enum>(location), size,
                       stackOf(allocatedStack), stackOf(deallocatedStack), address, memkind);
    details.setCommandName(QStringLiteral("get pointer details"));
    return envelope(details, uid, ranks);
}
// ---- end of pointer details ----
// ---- Arrays ----
QString ScriptedBackend::arrayText(int uid, const CompactSet<int> &ranks, ArrayResponse &array)
{
    return envelope(array, uid, ranks);
}
// ---- end of arrays ----
// ---- Array definitions ----
#include "common/protocol/arraydefinitionresponse.h"

QString ScriptedBackend::arrayDefinitionText(int uid, const CompactSet<int> &ranks,
                                             const QString &type)
{
    ArrayDefinitionResponse response;
    // An empty type sends a response without a definition. arrayDefinitionAnswer() relies on this
    // for expressions that are not in its table.
    if (!type.isEmpty())
        response.setContent(ArrayDefinition(type));
    return envelope(response, uid, ranks);
}

ScriptedBackend::Answer
ScriptedBackend::arrayDefinitionAnswer(const QHash<QString, QString> &typesByExpression)
{
    return [typesByExpression](const Sent &command) {
        const QString expression = command.parameters.value(QStringLiteral("var")).toString();
        return QStringList{arrayDefinitionText(command.uid, command.nodes,
                                               typesByExpression.value(expression))};
    };
}
// ---- end of array definitions ----
// ---- Thread affinity ----
#include "profiler/affinity/threadaffinityresponse.h"

void ScriptedBackend::setThreadAffinityData(const QHash<int, ThreadAffinityData> &dataByRank,
                                            bool highestFirst)
{
    setAnswer(CMD_LUM_SEND_THREAD_AFFINITY_DATA, [dataByRank, highestFirst](const Sent &command) {
        QStringList texts;
        const ThreadAffinityData none;
        for (const Range<int> &range : command.nodes) {
            for (int rank = range.first; rank < range.end; ++rank) {
                const auto data = dataByRank.constFind(rank);
                // A rank without data sends a default-constructed set, so the number of answers
                // equals the number of ranks asked. With highestFirst the texts are reversed, so
                // the last rank answers first.
                texts << threadAffinityText(command.uid, rank,
                                            data != dataByRank.constEnd() ? *data : none);
            }
        }
        if (highestFirst)
            std::reverse(texts.begin(), texts.end());
        return texts;
    });
}

QString ScriptedBackend::threadAffinityText(int uid, int rank, const ThreadAffinityData &data)
{
    ThreadAffinityResponse answer(data);
    return envelope(answer, uid, CompactSet<int>(rank));
}
// ---- end of thread affinity ----
// ---- Memory usage, pointers, statistics and types ----
#include "debugger/values/memorytypesresponse.h"
#include "debugger/values/pointerlistresponse.h"

void ScriptedBackend::setMemoryUsage(const QHash<int, MemoryUsageResponse::UsageTable> &tables,
                                     const CompactSet<int> &full)
{
    setAnswer(QStringLiteral("get memory usage"), [this, tables, full](const Sent &command) {
        QStringList texts;
        for (const Range<int> &range : answeringRanks(command)) {
            for (int rank = range.first; rank < range.end; ++rank) {
                MemoryUsageResponse usage;
                const auto found = tables.constFind(rank);
                if (found != tables.constEnd())
                    usage.addUsageTable(*found);
                // Marks per rank whether its answer is full, whether or not it has a table. The
                // command name is set from the command itself.
                usage.setFull(full.contains(rank));
                usage.setCommandName(command.name);
                texts.append(envelope(usage, command.uid, CompactSet<int>(rank)));
            }
        }
        return texts;
    });
}

void ScriptedBackend::setPointerList(const PointerTree &fill)
{
    setAnswer(QStringLiteral("get pointers"), [this, fill](const Sent &command) {
        QStringList texts;
        for (const Range<int> &range : answeringRanks(command)) {
            for (int rank = range.first; rank < range.end; ++rank) {
                PointerListResponse answer(rank);
                answer.setCommandName(command.name);
                // The callback fills the response in place, given the rank and the key from the
                // command. It runs once per answering rank and command, so it can return different
                // pointers for different keys; if it adds nothing, an empty list is sent.
                fill(rank, command.parameters.value(QStringLiteral("key")).toString(), answer);
                texts.append(envelope(answer, command.uid, CompactSet<int>(rank)));
            }
        }
        return texts;
    });
}

QString ScriptedBackend::memoryStatisticsText(
        int uid, int rank, const MemoryStatisticsResponse::StatisticsTable *table)
{
    MemoryStatisticsResponse statistics;
    statistics.setCommandName(QStringLiteral("get memory statistics"));
    // As with memory usage, a null table leads to an answer without content, and
    // setMemoryStatistics() passes null for ranks it has no table for.
    if (table)
        statistics.addStatisticsTable(*table);
    return envelope(statistics, uid, CompactSet<int>(rank));
}

void ScriptedBackend::setMemoryStatistics(
        const QHash<int, MemoryStatisticsResponse::StatisticsTable> &tables)
{
    setAnswer(QStringLiteral("get memory statistics"), [this, tables](const Sent &command) {
        QStringList texts;
        for (const Range<int> &range : answeringRanks(command)) {
            for (int rank = range.first; rank < range.end; ++rank) {
                const auto found = tables.constFind(rank);
                texts.append(memoryStatisticsText(
                        command.uid, rank, found == tables.constEnd() ? nullptr : &*found));
            }
        }
        return texts;
    });
}

void ScriptedBackend::setMemoryTypes(const QList<MemoryType> &types)
{
    setAnswer(QStringLiteral("get memory types"), [types](const Sent &command) {
        MemoryTypesResponse answer;
        for (const MemoryType &type : types)
            answer.insertMemoryType(type);
        return QStringList{envelope(answer, command.uid, command.nodes)};
    });
}

void ScriptedBackend::setExceptionAnswer(const QString &commandName, int code,
                                         const QString &message)
{
    // Works for any command name and replaces the script set for it, so a command can be made to
    // fail after it has worked. One exception covers all ranks asked.
    setAnswer(commandName, [code, message](const Sent &command) {
        return QStringList{exceptionText(command.uid, command.nodes, code, message)};
    });
}
// ---- end of memory usage, pointers, statistics and types ----
// ---- Message queues and GPU threads ----
#include "common/protocol/gputhreadidx.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/kernelprogressresponse.h"
#include "debugger/responses/maxkerneldimensionsresponse.h"
#include "debugger/responses/message.h"
#include "debugger/responses/messagesresponse.h"
#include "debugger/responses/setgputhreadresponse.h"

QString ScriptedBackend::messagesText(int uid, const CompactSet<int> &ranks, bool dllLoaded,
                                      const QList<ScriptedCommunicator> &communicators,
                                      const QList<Message> &messages)
{
    MessagesResponse answer;
    answer.setDllLoaded(dllLoaded);
    for (const Message &message : messages)
        answer.addMessage(message);
    // The rank sets go in as written, well formed or not.
    QStringList placeholders;
    for (int i = 0; i < communicators.size(); ++i) {
        answer.addCommunicator(communicators.at(i).name, communicators.at(i).size,
                               CompactSet<int>(1000000 + i));
        placeholders << QStringLiteral("ranks=\"%1\"").arg(1000000 + i);
    }
    QString text = envelope(answer, uid, ranks);
    for (int i = 0; i < communicators.size(); ++i)
        text.replace(placeholders.at(i),
                     QStringLiteral("ranks=\"%1\"").arg(communicators.at(i).ranks.toHtmlEscaped()));
    return text;
}

Message ScriptedBackend::queueEntry(int type, const QString &communicator, int from, int to,
                                    int tag, int length)
{
    Message message;
    // Local and global ranks are set to the same numbers. The pointer is derived from the tag, so
    // tag 5 gives 0x1005, and messages with different tags have different pointers. From 0 to 1
    // the text reads "0->1".
    message.type = type;
    message.communicator = communicator;
    message.fromLocalRank = from;
    message.fromGlobalRank = from;
    message.toLocalRank = to;
    message.toGlobalRank = to;
    message.tag = tag;
    message.length = length;
    message.pointer = quint64(0x1000 + tag);
    message.text = QStringLiteral("%1->%2").arg(from).arg(to);
    return message;
}

void ScriptedBackend::setMessageQueueAnswers(const QList<QPair<CompactSet<int>, Answer>> &answers)
{
    setAnswer(QStringLiteral("get messages"), [answers](const Sent &command) {
        QStringList texts;
        for (const auto &answer : answers) {
            // Splits the command by rank set, and each function sees a copy whose nodes are
            // reduced to its share. For sets 0-1 and 2-3 and a command to 1-2, the first answers
            // for 1 and the second for 2. Ranks in no set stay unanswered, and a rank in two sets
            // is answered twice.
            const CompactSet<int> asked = answer.first.intersected(command.nodes);
            if (asked.isEmpty())
                continue;
            Sent part = command;
            part.nodes = asked;
            texts << answer.second(part);
        }
        return texts;
    });
}

QString ScriptedBackend::setCudaThreadText(int uid, const CompactSet<int> &ranks, int validProc,
                                           bool changedOnCurrentProc, const QString &kernel,
                                           const GpuThreadIdx &index, const QString &error)
{
    // The third argument is derived: a negative validProc means that no process has the thread.
    SetGpuThreadResponse answer(validProc, changedOnCurrentProc, validProc >= 0, kernel, index,
                                error);
    return envelope(answer, uid, ranks);
}

QString ScriptedBackend::maxKernelDimensionsText(int uid, const CompactSet<int> &ranks,
                                                 const QMap<QString, GpuThreadIdx> &kernels)
{
    MaxKernelDimensionsResponse answer;
    for (auto it = kernels.cbegin(); it != kernels.cend(); ++it) {
        // Each kernel is wrapped in a response of its own and merged in, so an empty map gives an
        // answer without kernels.
        MaxKernelDimensionsResponse one(it.key(), it.value());
        answer.merge(nullptr, &one);
    }
    return envelope(answer, uid, ranks);
}

QString ScriptedBackend::kernelProgressText(int uid, const CompactSet<int> &ranks,
                                            const QString &kernel, const GpuThreadIdx &dimensions,
                                            const QList<QPair<qint64, qint64>> &threadRanges)
{
    GpuThreadsResponse threads;
    threads.setDimensions(dimensions);
    for (const auto &range : threadRanges) {
        // The pairs are flat thread indices with both ends included, turned into coordinates by
        // the kernel's dimensions. The pair 0 and 63 therefore counts 64 threads, hence the added
        // 1.
        threads.addThreadRange(GpuThreadRange(GpuThreadIdx::fromIndex(range.first, dimensions),
                                              GpuThreadIdx::fromIndex(range.second, dimensions),
                                              range.second - range.first + 1));
    }
    KernelProgressResponse answer;
    answer.addKernel(kernel, threads, dimensions);
    return envelope(answer, uid, ranks);
}
// ---- end of message queues and GPU threads ----
// ---- Array statistics ----
#include "debugger/values/statisticsresponse.h"

QString ScriptedBackend::statisticsText(int uid, const CompactSet<int> &ranks,
                                        StatisticsResponse &statistics)
{
    return envelope(statistics, uid, ranks);
}

ScriptedBackend::Answer
ScriptedBackend::statisticsAnswer(const QHash<int, QStringList> &valuesByRank)
{
    return [valuesByRank](const Sent &command) {
        QStringList texts;
        for (const auto &range : command.nodes) {
            for (int rank = range.first; rank < range.end; ++rank) {
                StatisticsResponse statistics;
                // Each value is counted once, so listing a value twice counts it twice. A rank
                // without values still answers, with empty statistics.
                for (const QString &value : valuesByRank.value(rank))
                    statistics.addValue(value, 1, false);
                texts << statisticsText(command.uid, CompactSet<int>(rank), statistics);
            }
        }
        return texts;
    };
}
// ---- end of array statistics ----
