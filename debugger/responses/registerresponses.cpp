/*
 * Fills the tables that turn an answer's name into a new, empty answer object. One table belongs
 * to the streaming parser and the other to the response factory; an answer is entered in one of
 * them here, according to how it is read. All entries are plain creators without arguments, and
 * the whole registration runs once, on the first call of the public function.
 */
#include "registerresponses.h"

#include "common/protocol/kivsaxhandler.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/responsefactory.h"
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
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/responses/setgputhreadresponse.h"
#include "debugger/responses/signalresponse.h"
#include "debugger/responses/signalsresponse.h"
#include "debugger/responses/sourcefileresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/responses/tracepointaddedresponse.h"
#include "debugger/responses/tracepointresponse.h"
#include "debugger/responses/tracepointsresponse.h"
#include "debugger/responses/watchaddedresponse.h"
#include "debugger/responses/whatisresponse.h"
#include "debugger/values/registervalues.h"

namespace {

// Every instance has the same signature whatever T is, because the return type is the base class,
// so all of them fit one table. T needs a default constructor and must not be abstract. The object
// comes from new and belongs to whoever calls the creator.
template<typename T>
Response *construct()
{
    return new T;
}

// The answers the back ends send most, built in one pass by the streaming
// parser.
void registerStreamed()
{
    KIVSaxHandler::insertMapping(POSITION, construct<PositionResponse>);
    KIVSaxHandler::insertMapping(STACK, construct<StackResponse>);
    KIVSaxHandler::insertMapping(THREAD, construct<ThreadResponse>);
    KIVSaxHandler::insertMapping(THREADS, construct<ThreadsResponse>);
    KIVSaxHandler::insertMapping(STOP, construct<StopResponse>);
    KIVSaxHandler::insertMapping(SIGNALRESPONSE, construct<SignalResponse>);
    KIVSaxHandler::insertMapping(STATUS, construct<StatusResponse>);
}

void registerRead()
{
    // A short name for the static function; auto can deduce its type only as long as the function
    // has no overloads.
    const auto add = ResponseFactory::registerResponse;
    add(RETRIEVEFILE, construct<SourceFileResponse>);
    // The constructor takes the answer's name, so construct cannot be used. The cast makes the
    // lambda return the base pointer; without it the deduced type would be OutputResponse *.
    add(OUTPUT, [] { return static_cast<Response *>(new OutputResponse(OUTPUT)); });
    add(FILES, construct<FilesResponse>);
    // A lambda again, since the constructor is given an argument here.
    add(MODULES, [] { return static_cast<Response *>(new ModulesResponse(1)); });
    add(MODULE_INFO, construct<ModuleInfoResponse>);
    add(BREAKPOINTADDED,
        [] { return static_cast<Response *>(new BreakpointAddedResponse(BREAKPOINTADDED)); });
    add(CONDITIONADDED, construct<ConditionAddedResponse>);
    add(WATCHADDED, construct<WatchAddedResponse>);
    add(WHATIS, construct<WhatisResponse>);
    add(LOCATIONS, construct<LocationsResponse>);
    add(POINTERDETAILS, construct<PointerDetailsResponse>);
    add(MESSAGES, construct<MessagesResponse>);
    add(GPU_DEVICES, construct<GpuDeviceResponse>);
    add(TRACEPOINTADDED, construct<TracepointAddedResponse>);
    add(LINEMAP, construct<LineMapResponse>);
    add(CUDA_MAX_KERNEL_DIMENSIONS, construct<MaxKernelDimensionsResponse>);
    add(CUDA_KERNEL_PROGRESS, construct<KernelProgressResponse>);
    add(TRACEPOINT, construct<TracepointResponse>);
    add(TRACEPOINTS, construct<TracepointsResponse>);
    add(CUDA_SET_THREAD, construct<SetGpuThreadResponse>);
    add(SIGNALS, construct<SignalsResponse>);
    // PSVResponseBase leaves root() pure virtual, so the entry has to name the concrete subclass
    // that holds the tree root.
    add(PSV, construct<PSVResponse>);
    add(OFFLINE_PSV, construct<OfflinePSVResponse>);
    add(DISASSEMBLY, construct<DisassemblyResponse>);
    add(INTERLEAVED_DISASSEMBLY, construct<InterleavedDisassemblyResponse>);
    add(DEBUG_OUTPUT, construct<DebugOutputResponse>);
    add(RAW_OUTPUT, construct<RawOutputResponse>);
}

// The result carries no information; it exists so that the call can initialise a static variable.
bool registerAll()
{
    registerDebuggerValues();
    registerStreamed();
    registerRead();
    return true;
}

} // namespace

void registerDebuggerResponses()
{
    // The language runs the initialiser of a local static once, even when several threads arrive
    // together: the others wait until the tables are filled. Later calls skip registerAll
    // altogether.
    static const bool registered = registerAll();
    Q_UNUSED(registered);
}
