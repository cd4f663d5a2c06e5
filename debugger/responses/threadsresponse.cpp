#include "threadsresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/threadresponse.h"

ThreadsResponse::ThreadsResponse()
    : Response(THREADS)
{
}

ThreadsResponse::~ThreadsResponse() = default;

ThreadResponse *ThreadsResponse::getThread(TypesafeIndex<ThreadIndexTag> index) const
{
    return m_threads.at(index.value()).data();
}

void ThreadsResponse::nestedResponse(const QString &elementName, SaxHandler *child)
{
    if (elementName != THREAD)
        return;
    if (auto *thread = dynamic_cast<ThreadResponse *>(child))
        m_threads.append(QExplicitlySharedDataPointer<ThreadResponse>(thread));
}
