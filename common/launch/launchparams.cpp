#include "launchparams.h"

#include "launchstream_p.h"

#include <QDataStream>

bool LaunchParams::operator==(const LaunchParams &o) const
{
    return numMpcTasks == o.numMpcTasks && numProcesses == o.numProcesses
        && numNodes == o.numNodes && numOpenMPThreads == o.numOpenMPThreads
        && workingDirectory == o.workingDirectory && environment == o.environment;
}

QDataStream &operator<<(QDataStream &out, const LaunchParams &p)
{
    out << p.numMpcTasks << p.numProcesses << p.numNodes << p.numOpenMPThreads
        << p.workingDirectory << p.environment;
    return out;
}

QDataStream &operator>>(QDataStream &in, LaunchParams &params)
{
    LaunchParams p;
    in >> p.numMpcTasks >> p.numProcesses >> p.numNodes >> p.numOpenMPThreads
        >> p.workingDirectory;
    launch::stream::readStringList(in, p.environment);
    if (launch::stream::ok(in))
        params = p;
    return in;
}
