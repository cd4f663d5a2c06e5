#pragma once

#include <QString>

// Words of the back-end protocol: element and attribute names, parameter
// type words and the names of answers and commands. Shared by every writer
// and reader so that both sides spell them the same way.

// Elements and attributes.
inline const QString RESPONSE = QStringLiteral("response");
inline const QString COMMAND = QStringLiteral("command");
inline const QString NAME = QStringLiteral("name");
inline const QString PARAMETER = QStringLiteral("parameter");
inline const QString TYPE = QStringLiteral("type");
inline const QString ITEM = QStringLiteral("item");
inline const QString INDEX = QStringLiteral("index");
inline const QString CMD_NODES = QStringLiteral("nodes");

// Parameter type words.
inline const QString QSTRING = QStringLiteral("QString");
inline const QString QSTRINGLIST = QStringLiteral("QStringList");
inline const QString QVARIANTMAP = QStringLiteral("QVariantMap");
inline const QString QINTLIST = QStringLiteral("QList<int>");
inline const QString INT_ = QStringLiteral("int");
inline const QString UNSIGNED_INT_ = QStringLiteral("unsigned int");
inline const QString BOOL_ = QStringLiteral("bool");
inline const QString TYPESAFE_INDEX = QStringLiteral("TypesafeIndex");
inline const QString PAIRLIST = QStringLiteral("pair list");

// Flags travel as "yes" or "no"; readers take "yes" alone as true.
inline const QString YES = QStringLiteral("yes");
inline const QString NO = QStringLiteral("no");
inline const QString &flagText(bool flag)
{
    return flag ? YES : NO;
}

// Answers of the protocol core.
inline const QString EXCEPTION = QStringLiteral("exception");
inline const QString SUCCESS = QStringLiteral("success");
inline const QString ACK = QStringLiteral("ack");
inline const QString PROGRESS = QStringLiteral("progress");
inline const QString VERSION = QStringLiteral("debugger version");
inline const QString CONNECTION_ESTABLISHED = QStringLiteral("connection established");
inline const QString CONNECTION_CLOSED = QStringLiteral("connection closed");
inline const QString INITSTARTED = QStringLiteral("init started");
inline const QString INITSUCCEEDED = QStringLiteral("init succeeded");
inline const QString BREAKPOINTADDED = QStringLiteral("breakpoint added");
inline const QString TRACEPOINTADDED = QStringLiteral("tracepoint added");
inline const QString CONDITIONADDED = QStringLiteral("condition added");
inline const QString WATCHADDED = QStringLiteral("watch added");
inline const QString ARRAYDEF = QStringLiteral("array definition");
inline const QString BLOCK = QStringLiteral("block");
inline const QString ARRAY = QStringLiteral("array");

// Debugger answers.
inline const QString POSITION = QStringLiteral("position");
inline const QString STATUS = QStringLiteral("status");
inline const QString STOP = QStringLiteral("stop");
inline const QString SIGNALRESPONSE = QStringLiteral("signal");
inline const QString SIGNALS = QStringLiteral("signals");
inline const QString STACK = QStringLiteral("stack");
inline const QString THREAD = QStringLiteral("thread");
inline const QString THREADS = QStringLiteral("threads");
inline const QString GPUTHREADS = QStringLiteral("gputhreads");
inline const QString PSV = QStringLiteral("parallel stack model");
inline const QString OFFLINE_PSV = QStringLiteral("offline parallel stack model");
inline const QString GPU_DEVICES = QStringLiteral("gpu devices");
inline const QString CUDA_KERNEL_PROGRESS = QStringLiteral("kernel progress");
inline const QString CUDA_MAX_KERNEL_DIMENSIONS = QStringLiteral("max_kernel_dimensions");
inline const QString CUDA_SET_THREAD = QStringLiteral("set cuda thread");
inline const QString OUTPUT = QStringLiteral("output");
inline const QString DEBUG_OUTPUT = QStringLiteral("debug output");
inline const QString RAW_OUTPUT = QStringLiteral("raw output");
inline const QString DISASSEMBLY = QStringLiteral("disassembly");
inline const QString INTERLEAVED_DISASSEMBLY = QStringLiteral("interleaved disassembly");
inline const QString FILES = QStringLiteral("files");
inline const QString MODULES = QStringLiteral("modules");
inline const QString MODULE_INFO = QStringLiteral("module info");
inline const QString RETRIEVEFILE = QStringLiteral("retrieve source file");
inline const QString LINEMAP = QStringLiteral("line map");
inline const QString LOCATIONS = QStringLiteral("location list");
inline const QString WHATIS = QStringLiteral("whatis");
inline const QString MESSAGES = QStringLiteral("messages");
inline const QString TRACEPOINT = QStringLiteral("tracepoint");
inline const QString TRACEPOINTS = QStringLiteral("tracepoints");

// Value and memory answers.
inline const QString VARIABLES = QStringLiteral("variables");
inline const QString STATISTICS = QStringLiteral("statistics");
inline const QString MEMORY_DEVICES = QStringLiteral("memory devices");
inline const QString MEMORY_STATISTICS = QStringLiteral("memory statistics");
inline const QString MEMORY_USAGE = QStringLiteral("memory usage");
inline const QString POINTERLIST = QStringLiteral("pointer list");
inline const QString POINTERDETAILS = QStringLiteral("pointer details");

// GPU thread coordinates.
inline const QString BLOCK_X = QStringLiteral("bx");
inline const QString BLOCK_Y = QStringLiteral("by");
inline const QString BLOCK_Z = QStringLiteral("bz");
inline const QString THREAD_X = QStringLiteral("tx");
inline const QString THREAD_Y = QStringLiteral("ty");
inline const QString THREAD_Z = QStringLiteral("tz");

// GPU thread list: its elements and attributes.
inline const QString CUDA_THREAD_INDEX = QStringLiteral("idx");
inline const QString CUDA_THREAD_CURRENT = QStringLiteral("current");
inline const QString CUDA_THREAD_CURRENT_RANGE = QStringLiteral("current_range");
inline const QString CUDA_THREAD_DIMENSIONS = QStringLiteral("dimensions");
inline const QString CUDA_THREAD_RANGE = QStringLiteral("range");
inline const QString CUDA_THREAD_RANGE_COUNT = QStringLiteral("threadcount");
inline const QString CUDA_DEVICE_NUMBER = QStringLiteral("cuda_device_number");
inline const QString CUDA_KERNEL_ACTIVE = QStringLiteral("active");
