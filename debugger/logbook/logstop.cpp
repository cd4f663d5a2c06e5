#include "debugger/logbook/logstop.h"

#include "debugger/logbook/logmessage.h"

#include <QCoreApplication>

namespace {
// Written by the stop texts where the stopped thing is named.
const QString whatPlaceholder = QStringLiteral("<what>");
} // namespace

LogStop::LogStop(const QString &message, const CompactSet<int> &ranks)
    : mMessage(message)
    , mRanks(ranks)
{
    updateTargetText();
}

QString LogStop::updateTargetText()
{
    QString target;
    if (mThreadUniqueId == -1 || mRanks.totalSize() != 1)
        target = QCoreApplication::translate("QObject", "Process");
    else if (!mThreadName.isNull())
        target = mThreadName;
    else
        target = QCoreApplication::translate("QObject", "Thread");
    mText = mMessage;
    mText.replace(whatPlaceholder, target);
    return mText;
}

void LogStop::log() const
{
    const LogMessage::Type type = isCritical() ? LogMessage::Critical
            : isWarning()                      ? LogMessage::Warning
                                               : LogMessage::Information;
    Logbook *logbook = Logbook::instance();
    LogMessage::create(type, mText, mRanks).log();
    emit logbook->stopLogged(*this);
}
