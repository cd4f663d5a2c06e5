#pragma once

#include "common/protocol/exception.h"

#include <QPair>
#include <QString>

#include <memory>

// The code and first message of the Exception* that the call throws; 0 and
// a null text when it throws nothing.
template<typename Call>
QPair<int, QString> thrown(Call call)
{
    try {
        call();
    } catch (Exception *e) {
        std::unique_ptr<Exception> owned(e);
        return {owned->getTraceAsNum(), owned->getMessages().value(0)};
    }
    return {0, QString()};
}
