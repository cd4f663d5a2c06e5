#pragma once

#include <QMetaType>
#include <QString>

class ClientMessage;
class PathChecker;

// The result of a search for a program along PATH on a portal's host.
// Message keys: "path", "search path", "success".
class RemotePathChecker
{
public:
    RemotePathChecker() = default;
    explicit RemotePathChecker(const PathChecker &checker);
    explicit RemotePathChecker(const ClientMessage &message);
    virtual ~RemotePathChecker();

    ClientMessage toMessage() const;

    bool succeeded() const { return mSuccess; }
    bool failed() const { return !mSuccess; }
    QString getPath() const { return mPath; }
    QString getSearchPath() const { return mSearchPath; }

private:
    QString mPath;
    QString mSearchPath;
    bool mSuccess = false;
};

Q_DECLARE_METATYPE(RemotePathChecker)
