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
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "debugger/responses/debugoutputresponse.h"
#include "debugger/responses/disassemblyresponse.h"
#include "debugger/responses/filesresponse.h"
#include "debugger/responses/gpudeviceresponse.h"
#include "debugger/responses/interleaveddisassemblyresponse.h"
#include "debugger/responses/kernelprogressresponse.h"
#include "debugger/responses/linemapresponse.h"
#include "debugger/responses/locationsresponse.h"
#include "debugger/responses/maxkerneldimensionsresponse.h"
#include "debugger/responses/messagesresponse.h"
#include "debugger/responses/moduleinforesponse.h"
#include "debugger/responses/modulesresponse.h"
#include "debugger/responses/offlinepsvresponse.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/pointerdetailsresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/responses/setgputhreadresponse.h"
#include "debugger/responses/signalsresponse.h"
#include "debugger/responses/sourcefileresponse.h"
#include "debugger/responses/tracepointaddedresponse.h"
#include "debugger/responses/tracepointresponse.h"
#include "debugger/responses/tracepointsresponse.h"
#include "debugger/responses/watchaddedresponse.h"
#include "debugger/responses/whatisresponse.h"
#include "debugger/values/memorystatisticsresponse.h"
#include "debugger/values/memorytypesresponse.h"
#include "debugger/values/memoryusageresponse.h"
#include "debugger/values/pointerlistresponse.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/variablesresponse.h"

#include <QHash>

namespace {

typedef Response *(*Constructor)();

template<typename T>
Response *construct()
{
    return new T;
}

QHash<QString, Constructor> buildTable()
{
    QHash<QString, Constructor> t;
    t.insert(INITSUCCEEDED, construct<InitSucceededResponse>);
    t.insert(EXCEPTION, construct<Exception>);
    t.insert(RETRIEVEFILE, construct<SourceFileResponse>);
    t.insert(PROGRESS, construct<ProgressResponse>);
    t.insert(VARIABLES, construct<VariablesResponse>);
    t.insert(STATISTICS, construct<StatisticsResponse>);
    t.insert(OUTPUT, [] { return static_cast<Response *>(new OutputResponse(OUTPUT)); });
    t.insert(FILES, construct<FilesResponse>);
    t.insert(MODULES, [] { return static_cast<Response *>(new ModulesResponse(1)); });
    t.insert(MODULE_INFO, construct<ModuleInfoResponse>);
    t.insert(BREAKPOINTADDED,
             [] { return static_cast<Response *>(new BreakpointAddedResponse(BREAKPOINTADDED)); });
    t.insert(CONDITIONADDED, construct<ConditionAddedResponse>);
    t.insert(WATCHADDED, construct<WatchAddedResponse>);
    t.insert(WHATIS, construct<WhatisResponse>);
    t.insert(ARRAYDEF, construct<ArrayDefinitionResponse>);
    t.insert(VERSION, construct<VersionResponse>);
    t.insert(LOCATIONS, construct<LocationsResponse>);
    t.insert(MEMORY_DEVICES, construct<MemoryTypesResponse>);
    t.insert(MEMORY_STATISTICS, construct<MemoryStatisticsResponse>);
    t.insert(MEMORY_USAGE, construct<MemoryUsageResponse>);
    t.insert(POINTERLIST, construct<PointerListResponse>);
    t.insert(POINTERDETAILS, construct<PointerDetailsResponse>);
    t.insert(BLOCK, construct<BlockResponse>);
    t.insert(MESSAGES, construct<MessagesResponse>);
    t.insert(ACK, [] { return static_cast<Response *>(new EmptyResponse(ACK)); });
    t.insert(GPU_DEVICES, construct<GpuDeviceResponse>);
    t.insert(ARRAY, construct<ArrayResponse>);
    t.insert(TRACEPOINTADDED, construct<TracepointAddedResponse>);
    t.insert(LINEMAP, construct<LineMapResponse>);
    t.insert(CUDA_MAX_KERNEL_DIMENSIONS, construct<MaxKernelDimensionsResponse>);
    t.insert(CUDA_KERNEL_PROGRESS, construct<KernelProgressResponse>);
    t.insert(TRACEPOINT, construct<TracepointResponse>);
    t.insert(TRACEPOINTS, construct<TracepointsResponse>);
    t.insert(CUDA_SET_THREAD, construct<SetGpuThreadResponse>);
    t.insert(SIGNALS, construct<SignalsResponse>);
    t.insert(PSV, construct<PSVResponse>);
    t.insert(OFFLINE_PSV, construct<OfflinePSVResponse>);
    t.insert(DISASSEMBLY, construct<DisassemblyResponse>);
    t.insert(INTERLEAVED_DISASSEMBLY, construct<InterleavedDisassemblyResponse>);
    t.insert(DEBUG_OUTPUT, construct<DebugOutputResponse>);
    t.insert(RAW_OUTPUT, construct<RawOutputResponse>);
    return t;
}

} // namespace

Response *createBuiltinResponse(const QString &responseName)
{
    static const QHash<QString, Constructor> table = buildTable();
    const Constructor constructor = table.value(responseName);
    return constructor ? constructor() : nullptr;
}
