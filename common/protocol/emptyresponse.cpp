#include "emptyresponse.h"

#include "common/protocol/plaindocument.h"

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

// The content is not read, only checked for the plain form.
bool EmptyResponse::readPlainData(PlainTreeReader &reader)
{
    return reader.skipElement();
}
