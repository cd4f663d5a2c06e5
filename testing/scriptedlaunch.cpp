/*
 * Answers a session's launch queries from a table of prepared values and plays the part of a
 * starting job. A slot call passes through invokeSlot, which hands the base class the prepared
 * answer or a refusal and then lets it deliver the call. A delivered "launch" on the launch system
 * queues startJob, which injects the responses of the tree as text. Delivered shutdown calls are
 * recorded in order, and the last group can end the connection. The responses come from queued
 * calls, so the thread needs a running event loop.
 */
#include "scriptedlaunch.h"

#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/initstartedresponse.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/launch/shutdownstep.h"
#include "common/utils/syscalls.h"

#include <QMetaObject>
#include <QRegularExpression>

ScriptedLaunch::ScriptedLaunch(int backEnds, QObject *parent)
    : ScriptedBackend(parent)
    , mVersion(sc_versionForCompatibility(1))
    , mBackEnds(backEnds)
{
    // Registers the enum under this exact spelling, so that the meta-object system can find the
    // type by name at run time. The shutdown arguments are unpacked as this type in invokeSlot.
    qRegisterMetaType<ShutdownStep::Enum>("ShutdownStep::Enum");
    const QVariantMap none;
    mLaunchAnswers = {
        {QStringLiteral("isImmediateLaunch"), true},
        {QStringLiteral("isBulkLaunch"), true},
        {QStringLiteral("startTreeServer"), true},
        {QStringLiteral("initFileNames"), true},
        {QStringLiteral("getSession"), 1},
        {QStringLiteral("getSessionFileName"), QStringLiteral("/tmp/strix/session-1")},
        {QStringLiteral("getKivDebuggerEnvironment"), QStringList()},
        {QStringLiteral("getEnvironment"), QStringList {QStringLiteral("PATH=/usr/bin")}},
        {QStringLiteral("letVSystemBroadcastInit"), true},
        {QStringLiteral("needsBackendTarball"), false},
        {QStringLiteral("getBroadcastInitialDataParameters"), none},
        {QStringLiteral("getBroadcastInitParameters"), none},
        {QStringLiteral("getCommWorldStr"), QStringLiteral("MPI_COMM_WORLD")},
        {QStringLiteral("isProcTableNeeded"), false},
        {QStringLiteral("debugStarterProcess"), false},
        {QStringLiteral("hasExperimentalProctableSupport"), false},
        {QStringLiteral("isStartupLaunchHandler"), false},
        {QStringLiteral("hasTreeServerStream"), true},
        {QStringLiteral("getMpiRunProcessCommandName"), QStringLiteral("mpirun")},
    };
}

ScriptedLaunch::~ScriptedLaunch() = default;

void ScriptedLaunch::setLaunchAnswer(const QString &method, const QVariant &value)
{
    // A refusal is tested before the table in invokeSlot, so an old one has to go or the new value
    // would have no effect.
    mRefused.remove(method);
    mLaunchAnswers.insert(method, value);
}

void ScriptedLaunch::removeLaunchAnswer(const QString &method)
{
    // Dropping the value alone would leave the method to the base class's own handling; the entry
    // in mRefused is what turns the call down.
    mLaunchAnswers.remove(method);
    mRefused.insert(method);
}

bool ScriptedLaunch::invokeSlot(int id, const QLatin1String &slot, bool async,
                                QGenericReturnArgument r, const QGenericArgument *args)
{
    // Table and refusals are keyed by name alone, whatever object the call is for. They are looked
    // up on each call, so a changed answer counts from the next call on.
    const QString method = slot;
    if (mRefused.contains(method))
        refuse(method);
    else if (mLaunchAnswers.contains(method))
        answer(method, mLaunchAnswers.value(method));
    const bool delivered = ScriptedBackend::invokeSlot(id, slot, async, r, args);
    // A refused "launch" starts no job, and a slot of the same name on another object is ignored.
    if (!delivered || id != launchSystemId())
        return delivered;
    if (method == QLatin1String("launch")) {
        // Queued, so that the session's "launch" call returns before the first response arrives.
        QMetaObject::invokeMethod(this, &ScriptedLaunch::startJob, Qt::QueuedConnection);
    } else if (method == QLatin1String("shutdown") || method == QLatin1String("shutdown2")) {
        // Read after delivery, because the last entry of the record is taken to be this very call.
        const QVariantList arguments = calls().last().arguments;
        const int first = arguments.value(0).value<ShutdownStep::Enum>();
        mSteps << (method == QLatin1String("shutdown")
                           ? QString::number(first)
                           : QStringLiteral("%1-%2").arg(first).arg(
                                     int(arguments.value(1).value<ShutdownStep::Enum>())));
        // The last steps end the launch system's connection.
        if (method == QLatin1String("shutdown2") && first == 9 && mLoseConnection)
            QMetaObject::invokeMethod(this, &Portal::connectionLost, Qt::QueuedConnection);
    }
    return delivered;
}

void ScriptedLaunch::startJob()
{
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    // Two back ends share a node: 0 and 1 are on node0, 2 and 3 on node1.
    for (int i = 0; i < mBackEnds; ++i)
        connected.addConnection(path(i), {QStringLiteral("node%1").arg(i / 2)}, 1, QString());
    inject(connected.toString());
    for (int i = 0; i < mBackEnds; ++i) {
        InitStartedResponse started;
        started.setSourcePath(path(i));
        // The answer writes the front end's own version; a back end may
        // report another.
        QString text = started.toString();
        static const QRegularExpression version(QStringLiteral("backend_version=\"[^\"]*\""));
        // The version lands inside a quoted XML attribute, so quotes and ampersands in it must be
        // escaped.
        text.replace(version, QStringLiteral("backend_version=\"%1\"").arg(mVersion.toHtmlEscaped()));
        inject(text);
    }
    for (int i = 0; i < mBackEnds; ++i) {
        InitSucceededResponse init;
        // Back end 3, for example, reports node1, 2003 and rank 3, unless setReportedRank gave it
        // another rank.
        init.addProcessInfo(path(i), {QStringLiteral("node%1").arg(i / 2)}, 2000 + i,
                            mRanks.value(i, i), QString(), QStringLiteral("/work/a.out"));
        init.setExecutable(QStringLiteral("/work/a.out"));
        init.setDebugInfoAvailable(true);
        init.setSourcePath(path(i));
        inject(init.toString());
    }
}
