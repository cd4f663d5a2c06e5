#pragma once

// Stacks, thread lists and parallel stack trees written as compact text,
// for tests and benchmarks that need the real answer objects.
//
// A stack is written from the outermost frame in, as a call path reads:
//   "main@a.c:3;solve@a.c:20;MPI_Recv"
// Each frame is a function name, optionally followed by "@file:line" (or
// "@file" for line 0); a frame without a file stands in no source file.
//
// A thread list is one text per thread: a stack as above, an empty text for
// a thread without a stack, or "gpu:" and the stacks of the thread's GPU
// thread ranges separated by '|' for a thread standing for a kernel:
//   "gpu:launch@k.cu:5;kernel@k.cu:10|launch@k.cu:5;kernel@k.cu:12"

#include "common/utils/compactset.h"

#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QStringList>

class GpuThreadsResponse;
class PSVResponse;
class StackResponse;
class ThreadResponse;
class ThreadsResponse;

namespace StackText {

// The caller owns the stack.
StackResponse *stack(const QString &text);
// The thread of one thread text; the caller owns it.
ThreadResponse *thread(const QString &text, int displayId);
// GPU threads of the kernel: one range per stack text, each of threadsPerRange
// threads, the ranges in consecutive blocks.
QExplicitlySharedDataPointer<GpuThreadsResponse> gpuThreads(const QStringList &rangeStacks,
                                                            qint64 threadsPerRange = 32);
// Threads with debugger and displayed ids 1, 2, ... in order.
QExplicitlySharedDataPointer<ThreadsResponse> threads(const QStringList &texts, int active = 0);
// Adds the threads of each rank of the set, each thread text once per rank,
// to the tree as a front end builds it from thread lists.
void addToTree(PSVResponse &tree, const CompactSet<int> &ranks, const QStringList &texts,
               bool currentGroup = false);

} // namespace StackText
