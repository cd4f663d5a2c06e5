#include "remotepathchecker.h"

#include "clientmessage.h"

#include "common/utils/pathchecker.h"

namespace {

const QString pathKey = QStringLiteral("path");
const QString searchPathKey = QStringLiteral("search path");
const QString successKey = QStringLiteral("success");

} // namespace

RemotePathChecker::RemotePathChecker(const PathChecker &checker)
    : mPath(checker.getPath())
    , mSearchPath(checker.getSearchPath())
    , mSuccess(checker.succeeded())
{
}

RemotePathChecker::RemotePathChecker(const ClientMessage &message)
    : mPath(message.value(pathKey).toString())
    , mSearchPath(message.value(searchPathKey).toString())
    , mSuccess(message.value(successKey).toBool())
{
}

RemotePathChecker::~RemotePathChecker() = default;

ClientMessage RemotePathChecker::toMessage() const
{
    ClientMessage message;
    message.insert(pathKey, mPath);
    message.insert(searchPathKey, mSearchPath);
    message.insert(successKey, mSuccess);
    return message;
}
