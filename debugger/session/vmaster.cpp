/*
 * Keeps a class-wide table from node id to master, and a set of hidden masters, in step with each
 * master's life, and puts the address on outgoing commands. setRank files a master and unfile
 * takes it out again, so getVMasterByNodeId finds the one filed last. Commands get a rank or a
 * tree path here and then go to the current session; without a session they are dropped silently.
 */
#include "vmaster.h"

#include "commandnames.h"
#include "vsystem2.h"

#include "common/protocol/command.h"
#include "common/protocol/exception.h"

#include <QXmlStreamWriter>

QHash<int, VMaster *> VMaster::mAllByNodeId;
QSet<VMaster *> VMaster::mHiddenSet;

void sendThroughSession(Command &command)
{
    if (VSystem2 *session = VSystem2::getVSystem2())
        session->sendCommand(&command);
}

VMaster::VMaster(const QString &path)
    : mPath(path)
{
}

VMaster::~VMaster()
{
    mHiddenSet.remove(this);
    // A lookup must never reach a deleted master: leave the table too.
    unfile();
}

// Erases the entry only while it still leads here. If A was filed under 3 and B was filed under 3
// later, deleting A leaves B's entry alone.
void VMaster::unfile()
{
    const auto found = mAllByNodeId.find(mFiledNodeId);
    if (found != mAllByNodeId.end() && found.value() == this)
        mAllByNodeId.erase(found);
    mFiledNodeId = NoRank;
}

void VMaster::setRank(int rank, bool file)
{
    mRank = rank;
    if (!file)
        return;
    // -5 is still filed, -6 is not. The rank is already stored at this point, so commands are
    // addressed with it even when the table refuses it.
    if (rank < LowestNodeId) {
        qWarning("VMaster: no room for node id %d of '%s'; not filed", rank, qPrintable(mPath));
        return;
    }
    // Filed again under a new node id: the old entry must not lead here.
    if (mFiledNodeId != rank)
        unfile();
    mAllByNodeId.insert(rank, this);
    mFiledNodeId = rank;
}

QString VMaster::getHostname() const
{
    return mHostNamesAndAddresses.isEmpty() ? QString() : mHostNamesAndAddresses.first();
}

VMaster *VMaster::getVMasterByNodeId(int nodeId)
{
    return mAllByNodeId.value(nodeId, nullptr);
}

// The masters keep their own mFiledNodeId and mHidden, which does no harm later: unfile finds no
// entry and removing from an empty set does nothing.
void VMaster::destroy()
{
    mAllByNodeId = QHash<int, VMaster *>();
    mHiddenSet.clear();
}

void VMaster::setHidden(bool hidden)
{
    if (hidden) {
        // Only the change from visible to hidden resets the disposition. Hiding an already hidden
        // master keeps a DispositionRunFree that was set in between.
        if (!mHidden)
            mDisposition = DispositionFollowJob;
        mHiddenSet.insert(this);
    } else {
        mDisposition = DispositionVisible;
        if (mHidden)
            mHiddenSet.remove(this);
    }
    mHidden = hidden;
}

// <command target="rider" name="set node id" nodeid="N" path="..."/>
// written by hand: no uid, no answer.
void VMaster::setNodeId(int nodeId)
{
    VSystem2 *session = VSystem2::getVSystem2();
    if (!session)
        return;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("command"));
    writer.writeAttribute(QStringLiteral("target"), XML_TARGET_RIDER);
    writer.writeAttribute(QStringLiteral("name"), CMD_SET_NODE_ID);
    writer.writeAttribute(QStringLiteral("nodeid"), QString::number(nodeId));
    writer.writeAttribute(QStringLiteral("path"), mPath);
    writer.writeEndElement();
    text += QLatin1Char('\n');
    session->sendMessage(text);
}

void VMaster::showTimeoutError()
{
    VSystem2 *session = VSystem2::getVSystem2();
    if (!session)
        return;
    // Shared: the session may keep it queued for a later report.
    QExplicitlySharedDataPointer<Exception> error(new Exception(5024, QString()));
    session->internalException(error.data(), this, true);
}

void VMaster::sendToRank(Command &command)
{
    command.setTargetNode(mRank);
    sendThroughSession(command);
}

void VMaster::sendToRankOrPath(Command &command)
{
    // The rank is used only once setVProcess has supplied a process object.
    if (mProcess)
        command.setTargetNode(mRank);
    else
        command.setTargetPath(mPath);
    sendThroughSession(command);
}

void VMaster::setStepType(Command &command, ExecuteThreadsStepType stepType)
{
    command.addParameter(STEP_TYPE, stepType == StepInstruction ? QStringLiteral("instruction")
                                                                : QStringLiteral("sourceline"));
}
