#include "emptyresponse.h"

EmptyResponse::EmptyResponse(const QString &responseName)
    : Response(responseName)
{
}

// Only acknowledgements of known ranks merge.
bool EmptyResponse::merge(Command *, Response *other)
{
    if (!other || other == this || !hasNodeIds() || !other->hasNodeIds())
        return false;
    mergeImpl(other);
    return true;
}
