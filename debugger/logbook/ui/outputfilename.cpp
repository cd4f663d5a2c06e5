#include "debugger/logbook/ui/outputfilename.h"

#include "common/config/kivconfig.h"
#include "platform/kiv-util/pathstring.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

QString generateOutputFilename()
{
    // Without a configuration store: one process, no nodes or threads named.
    KIVConfig *config = KIVConfig::getInstance();
    const int processes = config ? config->getNumProcesses() : 1;
    const int nodes = config ? config->getNumNodes() : 0;
    const int threads = config ? config->getNumOpenMPThreads() : -1;
    QString base = PathString(config ? config->getTargetName() : QString()).fileName()
        + QLatin1Char('_') + QString::number(processes) + QStringLiteral("p_");
    if (nodes > 0)
        base += QString::number(nodes) + QStringLiteral("n_");
    if (threads > 0)
        base += QString::number(threads) + QStringLiteral("t_");
    base += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm"));

    QString candidate = base + QStringLiteral(".html");
    for (int counter = 1;; ++counter) {
        // Creating it exclusively both tests and reserves the name: an
        // existence test alone would let another run take it meanwhile.
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        // A directory that cannot be written: the report's own open reports
        // that, with its reason, so the name is given as it is.
        if (!QFileInfo::exists(candidate))
            return candidate;
        candidate = base + QLatin1Char('_') + QString::number(counter) + QStringLiteral(".html");
    }
}
