#include "common/protocol/responserelease.h"

#include <QThreadPool>

void releaseOnPool(QExplicitlySharedDataPointer<Response> response)
{
    if (!response || response->ref.loadRelaxed() != 1)
        return;
    QThreadPool::globalInstance()->start([response]() mutable { response.reset(); });
}
