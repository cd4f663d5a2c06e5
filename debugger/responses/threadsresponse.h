#pragma once

#include "common/protocol/response.h"
#include "common/protocol/typesafeindex.h"

#include <QExplicitlySharedDataPointer>
#include <QList>

class ThreadResponse;

// The threads of one process: nested "thread" answers, in the back end's
// order. Filled by the streaming parser.
class ThreadsResponse : public Response
{
public:
    ThreadsResponse();
    ~ThreadsResponse() override;

    int getNumThreads() const { return m_threads.size(); }
    // The index must lie inside the list.
    ThreadResponse *getThread(TypesafeIndex<ThreadIndexTag> index) const;

    void nestedResponse(const QString &elementName, SaxHandler *child) override;

private:
    QList<QExplicitlySharedDataPointer<ThreadResponse>> m_threads;
};
