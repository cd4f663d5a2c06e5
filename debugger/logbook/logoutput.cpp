#include "debugger/logbook/logoutput.h"

#include "debugger/responses/outputresponse.h"

LogRawOutput::LogRawOutput()
    : LogbookEvent(CompactSet<int>())
{
    mElementName = QStringLiteral("output-event-2");
}

LogRawOutput::LogRawOutput(const CompactSet<int> &ranks, const QString &source,
                           const QString &channel, const QByteArray &data, const QString &decoded)
    : LogbookEvent(ranks)
    , mSource(source)
    , mChannel(channel)
    , mData(data)
    , mDecoded(decoded)
{
    mElementName = QStringLiteral("output-event-2");
}

QByteArray LogRawOutput::asciiData() const
{
    return OutputResponse::toLatin1Safe(mData);
}

QString LogRawOutput::printable() const
{
    if (!mDecoded.isEmpty())
        return mDecoded;
    // Read as a C string: the text ends at the first zero byte.
    const QByteArray safe = asciiData();
    const int zero = safe.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? safe : safe.left(zero));
}

LogOutput::LogOutput()
    : LogbookEvent(CompactSet<int>())
{
    mElementName = QStringLiteral("output-event");
}

LogOutput::LogOutput(const QString &prefix, const OutputLine &line)
    : LogbookEvent(line.ranks)
    , mPrefix(prefix)
    , mLine(line)
{
    mElementName = QStringLiteral("output-event");
}
