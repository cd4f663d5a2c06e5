#include "debugger/control/signalmessagebox.h"

#include <QPointer>

#include "common/run/ranktext.h"
#include "common/utils/htmlutil.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// Every box made, oldest first; closed ones drop out as they go.
QList<QPointer<SignalMessageBox>> &madeBoxes()
{
    static QList<QPointer<SignalMessageBox>> boxes;
    return boxes;
}

} // namespace

SignalMessageBox::SignalMessageBox(QWidget *parent, const char *name)
    : QMessageBox(parent)
    , mStop(QString(), CompactSet<int>())
{
    madeBoxes().removeAll(nullptr);
    madeBoxes().append(this);
    if (name)
        setObjectName(QLatin1String(name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Program Stopped"));
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
    mContinue = addButton(tr("&Continue"), QMessageBox::YesRole);
    mPause = addButton(tr("&Pause"), QMessageBox::NoRole);
    connect(mContinue, &QPushButton::clicked, this, &SignalMessageBox::continueClicked);
    // Leaving the processes stopped is the safe answer.
    setDefaultButton(mPause);
    setEscapeButton(mPause);
}

void SignalMessageBox::signal(QWidget *parent, const CompactSet<int> &ranks,
                              TypesafeIndex<ThreadUniqueIdTag> thread, const QString &message,
                              LogStop::StopReason reason, bool memoryErrorForm)
{
    LogStop stop(message, ranks);
    stop.setStopReason(reason);
    signal(parent, stop, thread, memoryErrorForm);
}

namespace {

// "Thread <display id>" for a CPU thread the process of the stop's one rank
// knows; null otherwise, which the stop shows as "Thread".
QString threadName(const CompactSet<int> &ranks, TypesafeIndex<ThreadUniqueIdTag> thread)
{
    if (ranks.totalSize() != 1)
        return QString();
    const VProcess *process = VProcess::getVProcessByRank((*ranks.begin()).first);
    if (!process)
        return QString();
    const ThreadIndex index = process->getThreadIndexFromUniqueId(thread);
    if (!index.isValid() || process->isGpuThread(index))
        return QString();
    const TypesafeIndex<ThreadDisplayIdTag> display = process->getThreadDisplayId(index);
    if (!display.isValid())
        return QString();
    return QCoreApplication::translate("QObject", "Thread %1").arg(display.value());
}

} // namespace

void SignalMessageBox::signal(QWidget *parent, const LogStop &given,
                              TypesafeIndex<ThreadUniqueIdTag> thread, bool)
{
    LogStop stop(given);
    if (Morphable::getFocusMode() != FocusGroup && thread.isValid()) {
        stop.setThreadUniqueId(thread.value());
        stop.setThreadName(threadName(stop.ranks(), thread));
        stop.updateTargetText();
    }
    stop.log();
    const LogStop::StopReason reason = stop.stopReason();
    if (reason == LogStop::MemoryError)
        Singleton<OfflineSupport>::instance()->killOnProgress = true;
    if (OfflineSupport::isOffline())
        return;
    if (reason == LogStop::Other || reason == LogStop::InsertBreakpointFailed
        || reason == LogStop::Snapshot)
        return;
    auto *box = new SignalMessageBox(parent, nullptr);
    box->setStop(stop);
    // Modal so that it stays in front, yet shown without a loop of its own.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->show();
}

void SignalMessageBox::threadsUpdated(VProcess *process)
{
    if (!process)
        return;
    const CompactSet<int> rank(process->getRank());
    // The boxes are windows of their own, parented or not.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<SignalMessageBox *>(window);
        if (box && box->isVisible() && box->mStop.ranks().contains(rank))
            box->updateText();
    }
}

QString SignalMessageBox::topText()
{
    const QList<QPointer<SignalMessageBox>> &boxes = madeBoxes();
    for (auto it = boxes.crbegin(); it != boxes.crend(); ++it) {
        if (*it && (*it)->isVisible())
            return (*it)->text();
    }
    return QString();
}

void SignalMessageBox::setStop(const LogStop &stop)
{
    mStop = stop;
    updateText();
    updateType();
}

void SignalMessageBox::updateText()
{
    if (mStop.ranks().isEmpty())
        return;
    const QString prefix =
            CompactNumberList::toProcessString(mStop.ranks(), true, 400) + QStringLiteral(": ");
    // Break opportunities go into the escaped text before the line breaks
    // become tags, so that no tag is split.
    const QString body = HtmlUtil::insertZeroWidthSpaces(HtmlUtil::h(mStop.message(), false))
                                 .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<p>%1<br><br>%2").arg(HtmlUtil::h(prefix), body));
}

void SignalMessageBox::updateType()
{
    if (mStop.isCritical())
        setIcon(QMessageBox::Critical);
    else if (mStop.isWarning())
        setIcon(QMessageBox::Warning);
    else
        setIcon(QMessageBox::Information);
}

void SignalMessageBox::continueClicked()
{
    VProcess::play(mStop.ranks(), true);
}
