#include "processlistitem.h"

#include <QDataStream>
#include <QTextStream>

namespace {

const QLatin1String palsTag("[pals]");
const QLatin1String pmixTag("[pmix]");
const QLatin1String fluxTag("[flux]");

QString escapeLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            result += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            result += QLatin1String("\\r");
        else
            result += c;
    }
    return result;
}

// Undoes escapeLine; a backslash before any other character is kept.
QString unescapeLine(const QString &line)
{
    if (!line.contains(QLatin1Char('\\')))
        return line;
    QString result;
    result.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('\\') || i + 1 == line.size()) {
            result += c;
            continue;
        }
        const QChar next = line.at(i + 1);
        if (next == QLatin1Char('n')) {
            result += QLatin1Char('\n');
            ++i;
        } else if (next == QLatin1Char('r')) {
            result += QLatin1Char('\r');
            ++i;
        } else if (next == QLatin1Char('\\')) {
            result += QLatin1Char('\\');
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

int readInt(QTextStream &stream, int fallback, bool *valid = nullptr)
{
    bool ok = false;
    const int value = stream.readLine().toInt(&ok, 10);
    if (valid)
        *valid = ok;
    return ok ? value : fallback;
}

// The text between position from and the next ":" (or the end).
QString fieldUpToColon(const QString &text, int from)
{
    const int colon = text.indexOf(QLatin1Char(':'), from);
    return colon < 0 ? text.mid(from) : text.mid(from, colon - from);
}

} // namespace

bool ProcessListItem::FluxJobInfo::isValid() const
{
    return !prefix.isEmpty() && !wlmId.isEmpty();
}

QString ProcessListItem::FluxJobInfo::toString() const
{
    if (!isValid())
        return fluxTag + QLatin1String("invalid");
    return fluxTag + prefix + QLatin1Char(':') + wlmId + QLatin1Char(' ') + suffix;
}

ProcessListItem::ProcessListItem(int pid, int parentPid, const QString &name, const QString &exe,
                                 const QString &host, const QString &jobId, int rank)
    : m_name(name)
    , m_exe(exe)
    , m_host(host)
    , m_jobId(jobId)
    , m_rank(rank)
    , m_pid(pid)
    , m_parentPid(parentPid)
{
}

QString ProcessListItem::getJobWlmID() const
{
    const FluxJobInfo flux = getFluxJobInfo(m_jobId);
    if (flux.isValid())
        return flux.wlmId;
    if (isPals(m_jobId))
        return getPalsPbsID(m_jobId);
    return m_jobId;
}

int ProcessListItem::getJobIDPid() const
{
    const int colon = m_jobId.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int pid = m_jobId.mid(colon + 1).toInt(&ok, 10);
    return ok ? pid : 0;
}

bool ProcessListItem::operator==(const ProcessListItem &other) const
{
    return m_name == other.m_name && m_exe == other.m_exe && m_host == other.m_host
        && m_jobId == other.m_jobId && m_addresses == other.m_addresses && m_rank == other.m_rank
        && m_pid == other.m_pid && m_parentPid == other.m_parentPid;
}

QString ProcessListItem::makeJobID(const QString &text, int pid)
{
    return text + QLatin1Char(':') + QString::number(pid);
}

QString ProcessListItem::makePalsJobID(const QString &headNode, const QString &pbsId)
{
    return palsTag + headNode + QLatin1Char(':') + pbsId;
}

bool ProcessListItem::isPals(const QString &jobId)
{
    return jobId.startsWith(palsTag) && jobId.contains(QLatin1Char(':'));
}

QString ProcessListItem::getPalsHeadNode(const QString &jobId)
{
    if (!isPals(jobId))
        return QString();
    return fieldUpToColon(jobId, palsTag.size());
}

QString ProcessListItem::getPalsPbsID(const QString &jobId)
{
    if (!isPals(jobId))
        return QString();
    return jobId.mid(jobId.lastIndexOf(QLatin1Char(':')) + 1);
}

QString ProcessListItem::makePMIxJobID(const QString &host, int pid, const QString &nameSpace)
{
    return pmixTag + host + QLatin1Char(':') + QString::number(pid) + QLatin1Char(':') + nameSpace;
}

bool ProcessListItem::isPMIx(const QString &jobId)
{
    return jobId.startsWith(pmixTag);
}

QString ProcessListItem::getPMIxHost(const QString &jobId)
{
    if (!isPMIx(jobId))
        return QString();
    return fieldUpToColon(jobId, pmixTag.size());
}

QString ProcessListItem::getPMIxPid(const QString &jobId)
{
    if (!isPMIx(jobId))
        return QString();
    const int first = jobId.indexOf(QLatin1Char(':'), pmixTag.size());
    if (first < 0 || first + 1 == jobId.size())
        return QString();
    return fieldUpToColon(jobId, first + 1);
}

QString ProcessListItem::getPMIxNamespace(const QString &jobId)
{
    if (!isPMIx(jobId))
        return QString();
    const int first = jobId.indexOf(QLatin1Char(':'), pmixTag.size());
    if (first < 0 || first + 1 == jobId.size())
        return QString();
    const int second = jobId.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0 || second + 1 == jobId.size())
        return QString();
    return jobId.mid(second + 1);
}

bool ProcessListItem::isFlux(const QString &jobId)
{
    return getFluxJobInfo(jobId).isValid();
}

ProcessListItem::FluxJobInfo ProcessListItem::getFluxJobInfo(const QString &jobId)
{
    FluxJobInfo info;
    if (!jobId.startsWith(fluxTag))
        return info;
    const int colon = jobId.indexOf(QLatin1Char(':'));
    const int blank = jobId.indexOf(QLatin1Char(' '));
    if (colon < 0 || blank < 0)
        return info;
    const QString prefix = jobId.mid(fluxTag.size(), colon - fluxTag.size());
    // A blank before the ":" lets the id run to the end.
    const QString wlmId
        = blank > colon ? jobId.mid(colon + 1, blank - colon - 1) : jobId.mid(colon + 1);
    if (prefix.isEmpty() || wlmId.isEmpty())
        return info;
    info.prefix = prefix;
    info.wlmId = wlmId;
    info.suffix = jobId.mid(blank + 1);
    return info;
}

QTextStream &operator<<(QTextStream &stream, const ProcessListItem &item)
{
    stream << item.getPid() << '\n'
           << item.getParentPid() << '\n'
           << escapeLine(item.getName()) << '\n'
           << escapeLine(item.getExe()) << '\n'
           << escapeLine(item.getHost()) << '\n'
           << escapeLine(item.getJobID()) << '\n'
           << item.getRank() << '\n';
    const QList<QHostAddress> addresses = item.getAddresses();
    stream << addresses.size() << '\n';
    for (const QHostAddress &address : addresses)
        stream << address.toString() << '\n';
    return stream;
}

QTextStream &operator>>(QTextStream &stream, ProcessListItem &item)
{
    item.setPid(readInt(stream, -1));
    item.setParentPid(readInt(stream, 0));
    item.setName(unescapeLine(stream.readLine()));
    item.setExe(unescapeLine(stream.readLine()));
    item.setHost(unescapeLine(stream.readLine()));
    item.setJobID(unescapeLine(stream.readLine()));
    item.setRank(readInt(stream, ProcessListItem::noRank));

    QList<QHostAddress> addresses;
    bool countValid = false;
    const int count = readInt(stream, 0, &countValid);
    for (int i = 0; countValid && i < count && !stream.atEnd(); ++i) {
        const QHostAddress address(stream.readLine());
        if (!address.isNull())
            addresses.append(address);
    }
    item.setAddresses(addresses);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ProcessListItem &item)
{
    QString text;
    QTextStream out(&text, QIODevice::WriteOnly);
    out << item;
    out.flush();
    return stream << text;
}

QDataStream &operator>>(QDataStream &stream, ProcessListItem &item)
{
    QString text;
    stream >> text;
    QTextStream in(&text, QIODevice::ReadOnly);
    in >> item;
    return stream;
}
