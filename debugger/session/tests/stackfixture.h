#pragma once

// Thread lists with real stacks for selection tests: each thread's stack
// is written innermost frame first ("solve;main"), each function at line 10
// of its own file.

#include "debugger/session/vprocess.h"

#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QStringList>

inline StackResponse *makeStack(const QString &frames, int selected = 0)
{
    auto *stack = new StackResponse;
    const QStringList functions = frames.split(QLatin1Char(';'));
    QList<PositionResponse *> positions;
    for (int i = 0; i < functions.size(); ++i)
        positions.append(
            new PositionResponse(functions.at(i) + QStringLiteral(".c"), 10, functions.at(i)));
    stack->setContent(selected, functions, positions);
    return stack;
}

// Threads with debugger ids 1, 2, ...; an empty text makes a thread
// without a stack.
inline QExplicitlySharedDataPointer<ThreadsResponse> makeThreads(const QStringList &stacks,
                                                                 int active = 0)
{
    QExplicitlySharedDataPointer<ThreadsResponse> threads(new ThreadsResponse);
    QList<ThreadResponse *> list;
    for (int i = 0; i < stacks.size(); ++i) {
        auto *thread = new ThreadResponse;
        thread->setContent(
            TypesafeIndex<ThreadDebuggerIdTag>(i + 1), TypesafeIndex<ThreadUniqueIdTag>(100 + i),
            stacks.at(i).isEmpty() ? nullptr : makeStack(stacks.at(i)), QString(), false);
        thread->setDisplayId(TypesafeIndex<ThreadDisplayIdTag>(i + 1));
        list.append(thread);
    }
    threads->setContent(ThreadIndex(active), list);
    return threads;
}

// Gives the process of a rank a valid cached list.
inline void giveThreads(int rank, const QStringList &stacks, int active = 0)
{
    VProcess *process = VProcess::getVProcessByRank(rank);
    process->updateThreadData(makeThreads(stacks, active).data());
}
