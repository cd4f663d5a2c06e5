#include "common/tasks/nodeprocesslisting.h"

#include <QHash>

namespace NodeProcessListing {

namespace {
bool isStarter(const QString &name)
{
    static const QStringList starters {QStringLiteral("mpirun"),        QStringLiteral("mpiexec"),
                                       QStringLiteral("mpiexec.hydra"), QStringLiteral("orterun"),
                                       QStringLiteral("prterun"),       QStringLiteral("srun"),
                                       QStringLiteral("aprun")};
    return starters.contains(name);
}

// Reads a decimal number at pos; false when there is none.
bool readNumber(const QByteArray &line, int &pos, int *value)
{
    const int start = pos;
    qint64 number = 0;
    while (pos < line.size() && line.at(pos) >= '0' && line.at(pos) <= '9') {
        number = number * 10 + (line.at(pos) - '0');
        if (number > std::numeric_limits<int>::max())
            return false;
        ++pos;
    }
    *value = static_cast<int>(number);
    return pos > start;
}

void skipBlanks(const QByteArray &line, int &pos)
{
    while (pos < line.size() && (line.at(pos) == ' ' || line.at(pos) == '\t'))
        ++pos;
}
} // namespace

QStringList listingCommand()
{
    return {QStringLiteral("ps"), QStringLiteral("-A"), QStringLiteral("-o"),
            QStringLiteral("pid=,ppid=,args=")};
}

bool isAcceptableHostName(const QString &host)
{
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : host) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

AttachList read(const QByteArray &listing, const QString &host)
{
    AttachList processes;
    QHash<int, int> indexOfPid;
    for (const QByteArray &rawLine : listing.split('\n')) {
        QByteArray line = rawLine;
        if (line.endsWith('\r'))
            line.chop(1);
        int pos = 0;
        int pid = 0;
        int ppid = 0;
        skipBlanks(line, pos);
        if (!readNumber(line, pos, &pid))
            continue;
        const int afterPid = pos;
        skipBlanks(line, pos);
        if (pos == afterPid || !readNumber(line, pos, &ppid))
            continue;
        if (pos < line.size() && line.at(pos) != ' ' && line.at(pos) != '\t')
            continue;
        skipBlanks(line, pos);
        const QString commandLine = QString::fromLocal8Bit(line.mid(pos)).trimmed();
        // The process table shows a process that has no command line, such
        // as a kernel thread, by its name in brackets: a name, not a path,
        // though it may hold a "/" or a blank.
        const int close
            = commandLine.startsWith(QLatin1Char('[')) ? commandLine.indexOf(QLatin1Char(']')) : -1;
        const QString exe
            = close > 0 ? commandLine.left(close + 1) : commandLine.section(QLatin1Char(' '), 0, 0);
        const QString name = close > 0 ? exe : exe.section(QLatin1Char('/'), -1);
        if (indexOfPid.contains(pid))
            continue;
        indexOfPid.insert(pid, processes.size());
        processes << ProcessListItem(pid, ppid, name, exe, host, QString(),
                                     ProcessListItem::noRank);
    }
    // Nearest starter ancestor; the walk is bounded, as a listing may hold a
    // loop of parents.
    for (ProcessListItem &process : processes) {
        int parent = process.getParentPid();
        for (int steps = 0; steps < processes.size(); ++steps) {
            const auto it = indexOfPid.constFind(parent);
            if (it == indexOfPid.constEnd() || parent == process.getPid())
                break;
            const ProcessListItem &ancestor = processes.at(it.value());
            if (isStarter(ancestor.getName())) {
                process.setJobID(ProcessListItem::makeJobID(host, ancestor.getPid()));
                break;
            }
            parent = ancestor.getParentPid();
        }
    }
    return processes;
}

} // namespace NodeProcessListing
