// The value types that cross a portal. Their names are part of the wire
// format: a QVariant of a registered type is streamed with its type name
// and found by that name on the other side, which registers the same names
// for the same layouts.
#include "portal.h"

#include "fileoperation.h"
#include "stringmap.h"
#include "warninglist.h"

#include "common/protocol/exceptionbase.h"
#include "common/streams/boolqstringqpair.h"
#include "common/utils/attachlist.h"

#include <QList>
#include <QSet>

namespace {

template<typename T>
void registerType(const char *name)
{
    qRegisterMetaType<T>(name);
    qRegisterMetaTypeStreamOperators<T>(name);
}

} // namespace

void Portal::registerValueTypes()
{
    registerType<AttachList>("AttachList");
    registerType<BoolQStringQPair>("BoolQStringQPair");
    registerType<ExceptionBase>("ExceptionBase");
    registerType<FileOperation>("FileOperation");
    registerType<FileSystemError>("FileSystemError");
    registerType<PortalInfo>("PortalInfo");
    registerType<RemoteDirectoryInfo>("RemoteDirectoryInfo");
    registerType<StringMap>("StringMap");
    registerType<WarningList>("WarningList");
    registerType<QSet<QString>>("QSet<QString>");
    registerType<QList<int>>("QList<int>");
    registerType<QList<bool>>("QList<bool>");
}
