/*
 * Queues a pool task that drops a reference to an otherwise unshared answer; null or shared
 * answers return at once.
 */
#include "common/protocol/responserelease.h"

#include "common/utils/threadhandoff.h"

#include <QThreadPool>

void releaseOnPool(QExplicitlySharedDataPointer<Response> response)
{
    if (!response || response->ref.loadRelaxed() != 1)
        return;
    QThreadPool::globalInstance()->start(ThreadHandOff::marked([response]() mutable { response.reset(); }));
}
