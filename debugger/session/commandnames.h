/*
 * Defines the shared words of the back-end protocol: target roles, command names and a few further
 * words such as "on" and "off". A command class hands them to the Command constructor, as
 * AddWatchpointCommand does with a name and a role. Each is an inline variable, so the source
 * files that include this header share one object per word.
 */
#pragma once

#include <QString>

// Names and roles of the commands the session model sends to the back ends.
// Builders use these words so that every command is spelt one way.

// Roles: the back-end debugger of a process, and the node agent that runs it.
inline const QString XML_TARGET_DEBUGGER = QStringLiteral("debugger");
// The group comment's node agent is addressed by this word, so look for "rider" in a message, not
// for "agent".
inline const QString XML_TARGET_RIDER = QStringLiteral("rider");

// Run control.
inline const QString CMD_PLAY = QStringLiteral("play");
inline const QString CMD_PAUSE = QStringLiteral("pause");
inline const QString CMD_STEP_INTO = QStringLiteral("step into");
inline const QString CMD_STEP_OVER = QStringLiteral("step over");
inline const QString CMD_STEP_OUT = QStringLiteral("step out");
inline const QString CMD_IGNORE_SIGNAL = QStringLiteral("ignore signal");
inline const QString CMD_DETACH = QStringLiteral("detach");
inline const QString CMD_REATTACH = QStringLiteral("reattach");
inline const QString CMD_SET_STOP_ON_FORK = QStringLiteral("set stop on fork");
inline const QString CMD_SET_STOP_ON_EXEC = QStringLiteral("set stop on exec");
inline const QString CMD_CHECKPOINT = QStringLiteral("checkpoint");
inline const QString CMD_RESTORE = QStringLiteral("restore");
inline const QString CMD_CANCEL = QStringLiteral("cancel");
// This text and the next join their words with underscores, where the commands above use spaces.
// The spelling is part of the command, so it can't be evened out on the sending side alone.
inline const QString XML_SEND_SIGNAL = QStringLiteral("send_signal");
inline const QString XML_SEND_TO_TARGET = QStringLiteral("send_to_target");
inline const QString CMD_SET_NODE_ID = QStringLiteral("set node id");

// Queries.
inline const QString CMD_GET_STATUS = QStringLiteral("get status");
inline const QString CMD_GET_REGISTERS = QStringLiteral("get registers");
inline const QString CMD_GET_VARIABLES = QStringLiteral("get variables");
inline const QString CMD_GET_THREADS = QStringLiteral("get threads");
inline const QString CMD_GET_FILES = QStringLiteral("get files");
inline const QString CMD_GET_MODULES = QStringLiteral("get modules");
inline const QString CMD_GET_MODULE_INFO = QStringLiteral("get module info");
inline const QString CMD_GET_SIGNAL_LIST = QStringLiteral("get signal list");
inline const QString CMD_CHECK_VERSION = QStringLiteral("check version");
inline const QString CMD_GET_LINE_MAP = QStringLiteral("get line map");
inline const QString CMD_GET_LOCATIONS = QStringLiteral("get locations");
// Written as one word, unlike the other queries; a comparison with "find function" would fail.
inline const QString CMD_FIND_FUNCTION = QStringLiteral("findfunction");
inline const QString CMD_GET_MESSAGES = QStringLiteral("get messages");

// Settings, selection and breakpoints.
inline const QString CMD_SET_DEPTH = QStringLiteral("set depth");
inline const QString CMD_SET_VARIABLE = QStringLiteral("set variable");
inline const QString CMD_SET_CONDITION = QStringLiteral("set condition");
inline const QString CMD_DELETE_BREAKPOINT = QStringLiteral("delete breakpoint");
inline const QString CMD_FIXUP_ADDRESS = QStringLiteral("fixup address");
// AddWatchpointCommand uses this name with the debugger role and adds the parameters itself.
inline const QString CMD_ADD_WATCH = QStringLiteral("add watch");

// Expressions, comparison, arrays and memory.
inline const QString CMD_EVALUATE_EXPRESSION = QStringLiteral("evaluate expression");
// Compare such names whole: a test for the prefix "evaluate expression" matches the plain command,
// this one and the one across threads.
inline const QString CMD_EVALUATE_EXPRESSION_LIST = QStringLiteral("evaluate expression list");
inline const QString CMD_EVALUATE_EXPRESSION_LIST_ACROSS_THREADS =
        QStringLiteral("evaluate expression list across threads");
inline const QString CMD_DISABLE_FUNCTIONS = QStringLiteral("disable functions");
inline const QString CMD_GET_BLOCK = QStringLiteral("get block");
inline const QString CMD_GET_TYPE = QStringLiteral("get type");
inline const QString CMD_GET_ARRAY_DEFINITION = QStringLiteral("get array definition");
inline const QString CMD_SAMPLE_EXPRESSION = QStringLiteral("sample expression");
inline const QString CMD_FILL_CPC_BUCKETS = QStringLiteral("fill cpc buckets");
inline const QString CMD_EVALUATE_ARRAY_EXPRESSION = QStringLiteral("evaluate array expression");
// This too extends the text of the command before it, so a prefix test can't tell the two apart.
inline const QString CMD_EVALUATE_ARRAY_EXPRESSION_STATISTICS =
        QStringLiteral("evaluate array expression statistics");
// The constant shortens what the text spells out: STATS stands for "statistics" here, so search
// message texts for the full word.
inline const QString CMD_GET_MEM_STATS = QStringLiteral("get memory statistics");
inline const QString CMD_GET_MEM_USAGE = QStringLiteral("get memory usage");
inline const QString CMD_GET_POINTERS = QStringLiteral("get pointers");
inline const QString CMD_GET_POINTER_DETAILS = QStringLiteral("get pointer details");

inline const QString STEP_TYPE = QStringLiteral("step type");

// Start-up and shutdown: the node agents' initial data, the tree server's
// init, and the node agents' quit.
inline const QString XML_TARGET_TREESERVER = QStringLiteral("treeserver");
inline const QString CMD_INITIAL_DATA = QStringLiteral("initial_data");
inline const QString CMD_INIT = QStringLiteral("init");
inline const QString CMD_QUIT = QStringLiteral("quit");
inline const QString CMD_SET_SIGNAL_DISPOSITIONS = QStringLiteral("set signal dispositions");
inline const QString XML_DEBUG_MODE = QStringLiteral("debug_mode");
// These two are texts, so a parameter filled with one of them is not the bool that
// AddWatchpointCommand passes for "pin".
inline const QString XML_ON = QStringLiteral("on");
inline const QString XML_OFF = QStringLiteral("off");
// The XML_ prefix doesn't tell the spelling: the text of XML_DEBUG_MODE has an underscore, this
// one a space.
inline const QString XML_INITIAL_QUOTA = QStringLiteral("initial quota");
inline const QString XML_QUANTUM = QStringLiteral("quantum");
inline const QString XML_OFFLINE_FRAMES = QStringLiteral("offline frames");
