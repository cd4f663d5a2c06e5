#pragma once

// What the session benchmarks share: a job's back ends connected to a
// session the way the start-up handshake connects them.

#include "common/launch/launchparams.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vsystem2.h"
#include "testing/fakeportal.h"

#include <QList>
#include <QString>

#include <memory>

// A debugging session of `processes` processes on the given portal, with
// no back end connected yet.
inline std::unique_ptr<VSystem2> makeSession(FakePortal &portal, int processes)
{
    LaunchParams params;
    params.numProcesses = processes;
    return std::make_unique<VSystem2>(nullptr, params, QStringLiteral("gdb"), false, false, false,
                                      false, false, 0, 0, nullptr, &portal);
}

// Connects count back ends ("0.<i>", 32 to a node) to the session and gives
// back end i rank i; the caller may change each master before the process
// table is made from them. The masters come in back-end order.
template<typename Adjust>
QList<VMaster *> connectBackEnds(VSystem2 *session, int count, Adjust adjust)
{
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    for (int i = 0; i < count; ++i)
        connected.addConnection(QStringLiteral("0.%1").arg(i),
                                {QStringLiteral("node%1").arg(i / 32)}, 1, QString());
    session->connectionEstablished(&connected);
    QList<VMaster *> masters;
    masters.reserve(count);
    for (int i = 0; i < count; ++i) {
        VMaster *master = session->getMaster(QStringLiteral("0.%1").arg(i));
        master->setHostNamesAndAddresses({QStringLiteral("node%1").arg(i / 32)});
        adjust(master, i);
        masters.append(master);
    }
    return masters;
}

// The back ends connected with their own ranks, and the process table made.
inline void makeProcessTable(VSystem2 *session, int count)
{
    session->makeVProcesses(
        connectBackEnds(session, count, [](VMaster *master, int i) { master->setRank(i, false); }),
        false);
}
