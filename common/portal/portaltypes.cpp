// The value types that cross a portal. Their names are part of the wire
// format: a QVariant of a registered type is streamed with its type name
// and found by that name on the other side, which registers the same names
// for the same layouts.
#include "portal.h"

#include "clientmessage.h"

#include "fileoperation.h"
#include "stringmap.h"
#include "valuetyperegistration.h"
#include "warninglist.h"

#include "common/protocol/exceptionbase.h"
#include "common/streams/boolqstringqpair.h"
#include "common/utils/attachlist.h"
#include "common/utils/boundedstreamreader.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/pmuproberesult.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QVector>

namespace {

// Lists of plain items keep Qt's stream form (a 32-bit count, then the
// items), but are read with their count checked: Qt's reader reserves room
// for whatever count a peer writes. Each item takes at least minItemSize
// bytes.
template<typename List, qint64 minItemSize> int registerList(const char *name)
{
    const int type = qRegisterMetaType<List>(name);
    QMetaType::registerStreamOperators(
        type,
        [](QDataStream &stream, const void *list) { stream << *static_cast<const List *>(list); },
        [](QDataStream &stream, void *list) {
            bounded::readList(stream, *static_cast<List *>(list), minItemSize);
        });
    return type;
}

struct AddedValueTypes
{
    QMutex mutex;
    QVector<ClientMessage::ValueTypeRegistration> registrations;
    bool taken = false;
};

AddedValueTypes &addedValueTypes()
{
    static AddedValueTypes added;
    return added;
}

} // namespace

void ClientMessage::addValueTypes(ValueTypeRegistration registration)
{
    AddedValueTypes &added = addedValueTypes();
    QMutexLocker lock(&added.mutex);
    if (added.taken)
        qWarning("ClientMessage: value types added after the first message are not taken");
    else
        added.registrations.append(registration);
}

const QSet<int> &ClientMessage::registeredValueTypes()
{
    static const QSet<int> types = [] {
        QSet<int> own {
            registerValueType<AttachList>("AttachList"),
            registerValueType<BoolQStringQPair>("BoolQStringQPair"),
            registerValueType<ExceptionBase>("ExceptionBase"),
            registerValueType<FileOperation>("FileOperation"),
            registerValueType<FileSystemError>("FileSystemError"),
            registerValueType<PortalInfo>("PortalInfo"),
            registerValueType<PmuProbeResult>("PmuProbeResult"),
            registerValueType<RemoteDirectoryInfo>("RemoteDirectoryInfo"),
            registerValueType<StringMap>("StringMap"),
            registerValueType<MetricDefinitions>("MetricDefinitions"),
            registerValueType<QSet<QString>>("QSet<QString>"),
            // A line number (qint32) and a message each.
            registerList<WarningList, 8>("WarningList"),
            registerList<QList<int>, 4>("QList<int>"),
            registerList<QList<bool>, 1>("QList<bool>"),
        };
        AddedValueTypes &added = addedValueTypes();
        QMutexLocker lock(&added.mutex);
        added.taken = true;
        for (ValueTypeRegistration registration : qAsConst(added.registrations))
            own += registration();
        return own;
    }();
    return types;
}

void Portal::registerValueTypes()
{
    ClientMessage::registeredValueTypes();
}
