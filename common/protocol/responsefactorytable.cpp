/*
 * Maps an answer's name to a function that makes an empty one. One hash, shared by every call,
 * starts with the protocol's own names; insertBuiltinResponse adds to it and createBuiltinResponse
 * looks up and calls the function.
 */
#include "responsefactorytable.h"

#include "common/protocol/arraydefinitionresponse.h"
#include "common/protocol/arrayresponse.h"
#include "common/protocol/blockresponse.h"
#include "common/protocol/emptyresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/progressresponse.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/versionresponse.h"

#include <QHash>

namespace {

typedef Response *(*Constructor)();

template<typename T>
Response *construct()
{
    return new T;
}

// The answers of the protocol itself; the debugger's and the memory
// debugger's are registered by their libraries.
QHash<QString, Constructor> protocolAnswers()
{
    QHash<QString, Constructor> t;
    t.insert(INITSUCCEEDED, construct<InitSucceededResponse>);
    t.insert(EXCEPTION, construct<Exception>);
    t.insert(PROGRESS, construct<ProgressResponse>);
    t.insert(ARRAYDEF, construct<ArrayDefinitionResponse>);
    t.insert(VERSION, construct<VersionResponse>);
    t.insert(BLOCK, construct<BlockResponse>);
    // EmptyResponse takes its name as an argument, so construct, which passes none, cannot make
    // it.
    t.insert(ACK, [] { return static_cast<Response *>(new EmptyResponse(ACK)); });
    t.insert(ARRAY, construct<ArrayResponse>);
    return t;
}

QHash<QString, Constructor> &table()
{
    // Built on the first call, so a library registering during static initialisation already finds
    // it filled.
    static QHash<QString, Constructor> answers = protocolAnswers();
    return answers;
}

} // namespace

void insertBuiltinResponse(const QString &responseName, Constructor constructor)
{
    // A null function is ignored; a name already present gets the new function.
    if (constructor)
        table().insert(responseName, constructor);
}

QStringList builtinResponseNames()
{
    return table().keys();
}

Response *createBuiltinResponse(const QString &responseName)
{
    // value() gives a null pointer for an unknown name and, unlike operator[], inserts nothing.
    const Constructor constructor = table().value(responseName);
    return constructor ? constructor() : nullptr;
}
