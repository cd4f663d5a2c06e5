#pragma once

#include "common/protocol/response.h"

// Base of answers that merge through a typed operation: merge() checks the
// other answer, lets mergeResponse() combine the content and then merges
// the common fields.
template<typename T>
class ResponseAdaptor : public Response
{
public:
    using Response::Response;

    bool merge(Command *command, Response *other) override
    {
        if (!other) {
            qWarning("Tried to merge NULL response");
            return false;
        }
        const T *typed = dynamic_cast<const T *>(other);
        if (!typed || !mergeResponse(command, *typed))
            return false;
        mergeImpl(other);
        return true;
    }

    virtual bool mergeResponse(const Command *command, const T &other) = 0;
};
