// Expressions, cross-process comparison, arrays and memory requests. The
// conventions are those of the run-control builders: parameters sorted by
// name on the wire, user text escaped, only the requests here that expect an
// answer say so.
#include "vmaster.h"

#include "commandnames.h"
#include "evaluateforcpccommand.h"

#include "common/protocol/arrayexpression.h"
#include "common/protocol/command.h"
#include "common/protocol/protocolconstants.h"
#include "debugger/values/memorytype.h"

namespace {

// These names are shared so that builders and helpers spell a parameter alike: "expression"
// carries one text, "expressions" a list of them.
const QString expressionKey = QStringLiteral("expression");
const QString expressionsKey = QStringLiteral("expressions");
const QString filterKey = QStringLiteral("filter");
const QString limitKey = QStringLiteral("limit");
const QString sigfigsKey = QStringLiteral("sigfigs");

// Starts a command for the debugger back end with its answer flag already set, so the builders
// below can't forget it. The action goes into the command here; the caller then adds parameters
// and sends. EvaluateForCpcCommand is a class of its own and sets the flag itself.
Command answeredCommand(const QString &name, Action *action)
{
    Command command(name, XML_TARGET_DEBUGGER, action);
    command.setResponseExpected(true);
    return command;
}

// Zero or a negative number means the caller has no wish about precision, and the parameter is
// left out. For example, 6 sends sigfigs 6, while 0 and -1 send nothing.
void addSigfigs(Command &command, int sigfigs)
{
    if (sigfigs > 0)
        command.addParameter(sigfigsKey, sigfigs);
}

// The vectors of an ArrayExpression are copied into lists element by element, in order, so that
// entry i still belongs to the same dimension when the list is wrapped in a QVariant.
template<typename T>
QList<T> toList(const QVector<T> &vector)
{
    return QList<T>(vector.begin(), vector.end());
}

// Describes the array itself, apart from any window or output format. Both the evaluation and the
// statistics request call it, so the two describe the same array in the same way. Expression,
// replacees and the numeric bounds go out even when empty; the remaining parameters appear only
// when they have content.
void addCommonArrayParameters(Command &command, const QString &filter,
                              const ArrayExpression &expression)
{
    command.addEscapedParameter(expressionKey, expression.getExpression());
    if (!filter.isEmpty())
        command.addParameter(filterKey, filter);
    command.addParameter(QStringLiteral("replacees"), expression.getReplacees());
    // Only a positive count is sent, so an array without distributed dimensions goes out with no
    // such parameter rather than with a zero.
    if (expression.getDistributedDimensionCount() > 0)
        command.addParameter(QStringLiteral("distributed dimension count"),
                             expression.getDistributedDimensionCount());
    // The z bounds are signed 64-bit lists, unlike the y windows of addWindow, which are unsigned.
    // The element type in the QVariant must stay qlonglong, since whoever unpacks it has to ask
    // for exactly that list type.
    command.addParameter(QStringLiteral("zmins"),
                         QVariant::fromValue(toList<qlonglong>(expression.getZMins())));
    command.addParameter(QStringLiteral("zmaxs"),
                         QVariant::fromValue(toList<qlonglong>(expression.getZMaxs())));
    // Bounds given as expressions travel beside the numeric ones and do not replace them. Each of
    // the four is tested on its own, so a lower bound can go out without an upper one.
    if (!expression.getZMinExprsIndep().isEmpty())
        command.addParameter(QStringLiteral("zminexprsindep"), expression.getZMinExprsIndep());
    if (!expression.getZMaxExprsIndep().isEmpty())
        command.addParameter(QStringLiteral("zmaxexprsindep"), expression.getZMaxExprsIndep());
    if (!expression.getZMinExprDep().isEmpty())
        command.addParameter(QStringLiteral("zminexprdep"), expression.getZMinExprDep());
    if (!expression.getZMaxExprDep().isEmpty())
        command.addParameter(QStringLiteral("zmaxexprdep"), expression.getZMaxExprDep());
}

// An empty list stands for "no window given" and adds nothing. The values are wrapped as a list of
// qulonglong, so a change of element type here changes what the QVariant holds.
void addWindow(Command &command, const QString &name, const QList<unsigned long long> &values)
{
    if (!values.isEmpty())
        command.addParameter(name, QVariant::fromValue(QList<qulonglong>(values)));
}

// A false flag is never written, so its absence is the only sign of false. Use this just for
// parameters whose absence means off; "sparse" in evaluateArrayExpression is written in both
// states instead.
void addSetFlag(Command &command, const QString &name, bool flag)
{
    if (flag)
        command.addParameter(name, true);
}

// The common part of comparing against a baseline, used across ranks and across the threads of one
// rank. It adds no target and does not send, which leaves both to the caller. The three lists keep
// the order they are given in.
void addGroupCompareParameters(Command &command, const QStringList &expressions,
                               const QList<int> &tags, const QStringList &baselineValues)
{
    command.addEscapedParameter(expressionsKey, expressions);
    command.addParameter(QStringLiteral("tags"), QVariant::fromValue(tags));
    command.addEscapedParameter(QStringLiteral("baselinevalues"), baselineValues);
    // The answer is asked for as statistics without the single values, and with function calls in
    // the expressions disabled.
    command.addParameter(QStringLiteral("values"), NO);
    command.addParameter(QStringLiteral("statistics"), YES);
    command.addParameter(CMD_DISABLE_FUNCTIONS, YES);
}

} // namespace

// Base of the cross-process comparison requests: being a Command, it can be extended by each
// getExpressionForCPC overload before it is sent. It fixes what they share, namely the escaped
// expression, the optional filter, no aggregates and the pointer location option. Statistics,
// ranks and limits differ between the overloads and are added there.
EvaluateForCpcCommand::EvaluateForCpcCommand(const QString &expression, const QString &filter,
                                             Action *action)
    : Command(CMD_EVALUATE_EXPRESSION, XML_TARGET_DEBUGGER, action)
{
    setResponseExpected(true);
    addEscapedParameter(expressionKey, expression);
    if (!filter.isEmpty())
        addParameter(filterKey, filter);
    addParameter(QStringLiteral("aggregates"), NO);
    addParameter(QStringLiteral("want_ptr_loc"), YES);
}

// When functions may be called, the parameter is left out rather than sent as NO, so the request
// is then a plain evaluation.
void VMaster::getExpression(const QString &expression, bool disableFunctions, Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION, action);
    command.addEscapedParameter(expressionKey, expression);
    if (disableFunctions)
        command.addParameter(CMD_DISABLE_FUNCTIONS, YES);
    sendToRank(command);
}

// Same command as getExpression; the "raw" parameter alone sets it apart.
void VMaster::getRawExpression(const QString &expression, Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION, action);
    command.addEscapedParameter(expressionKey, expression);
    command.addParameter(QStringLiteral("raw"), YES);
    sendToRank(command);
}

void VMaster::getExpressionWithType(const QString &expression, Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION, action);
    command.addEscapedParameter(expressionKey, expression);
    command.addParameter(QStringLiteral("types"), YES);
    sendToRank(command);
}

// Zero is a real limit here and is sent; only a negative number means "no limit given". So 0 sends
// limit 0, 50 sends limit 50 and -1 sends no limit at all.
void VMaster::getExpressionWithLimits(const QString &expression, int limit, Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION, action);
    command.addEscapedParameter(expressionKey, expression);
    if (limit >= 0)
        command.addParameter(limitKey, limit);
    sendToRank(command);
}

void VMaster::getExpressionList(const QStringList &expressions, Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION_LIST, action);
    command.addEscapedParameter(expressionsKey, expressions);
    sendToRank(command);
}

// Differs from getExpressionList by two parameters. They are of different kinds, "silent" being a
// boolean and "lazy" the YES constant, and should keep those forms on the wire.
void VMaster::getExpressionListSilent(const QStringList &expressions, Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION_LIST, action);
    command.addEscapedParameter(expressionsKey, expressions);
    command.addParameter(QStringLiteral("silent"), true);
    command.addParameter(QStringLiteral("lazy"), YES);
    sendToRank(command);
}

// Completes a list request and sends it at once. Whatever is special to the caller must therefore
// be in the command before this call, because a parameter added afterwards would miss the send. As
// in getExpressionWithLimits, a negative limit is left out.
void VMaster::sendExpressionList(Command &command, const QStringList &expressions,
                                 const QList<int> &tags, int limit)
{
    command.addEscapedParameter(expressionsKey, expressions);
    command.addParameter(QStringLiteral("tags"), QVariant::fromValue(tags));
    if (limit >= 0)
        command.addParameter(limitKey, limit);
    sendToRank(command);
}

void VMaster::getExpressionListWithTags(const QStringList &expressions, const QList<int> &tags,
                                        int limit, Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION_LIST, action);
    sendExpressionList(command, expressions, tags, limit);
}

void VMaster::getOfflineExpressionListWithTags(const QStringList &expressions,
                                               const QList<int> &tags, int limit,
                                               Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION_LIST, action);
    // Has to come before sendExpressionList, which sends the command. This parameter is the whole
    // difference from getExpressionListWithTags.
    command.addParameter(QStringLiteral("offline"), YES);
    sendExpressionList(command, expressions, tags, limit);
}

void VMaster::getBlock(const QString &expression, int count, Action *action)
{
    Command command = answeredCommand(CMD_GET_BLOCK, action);
    command.addEscapedParameter(expressionKey, expression);
    command.addParameter(QStringLiteral("count"), count);
    sendToRank(command);
}

void VMaster::getType(const QString &var, Action *action)
{
    Command command = answeredCommand(CMD_GET_TYPE, action);
    command.addParameter(QStringLiteral("var"), var);
    sendToRank(command);
}

// This overload always states the choice, so false goes out as an explicit text. The overload
// without the flag sends nothing about typedefs and leaves the choice to the back end.
void VMaster::getType(const QString &var, bool resolveTypedefs, Action *action)
{
    Command command = answeredCommand(CMD_GET_TYPE, action);
    command.addParameter(QStringLiteral("var"), var);
    command.addParameter(QStringLiteral("resolve typedefs"), flagText(resolveTypedefs));
    sendToRank(command);
}

void VMaster::getArrayDefinition(const QString &var, Action *action)
{
    Command command = answeredCommand(CMD_GET_ARRAY_DEFINITION, action);
    command.addParameter(QStringLiteral("var"), var);
    sendToRank(command);
}

// Comparison within the rank of this object: it ends in sendToRank and needs no target set. The
// overloads below take a set of ranks and go through the session instead.
void VMaster::getExpressionForCPC(const QString &expression, const QString &syncFrame,
                                  const QString &filter, int sigfigs, Action *action)
{
    EvaluateForCpcCommand command(expression, filter, action);
    if (!syncFrame.isEmpty())
        command.addParameter(QStringLiteral("syncframe"), syncFrame);
    command.addParameter(QStringLiteral("statistics"), YES);
    addSigfigs(command, sigfigs);
    sendToRank(command);
}

// Asks a set of ranks for the expression within an optional value range. Unlike the next overload
// it does not ask for statistics.
void VMaster::getExpressionForCPC(const CompactSet<int> &ranks, const QString &expression,
                                  const QString &filter, const QString &min, const QString &max,
                                  int sigfigs, bool full, Action *action)
{
    EvaluateForCpcCommand command(expression, filter, action);
    command.addParameter(QStringLiteral("ranks"), YES);
    // The bounds are tested for null, not for empty: a default QString() is left out, while a text
    // that is empty but not null is sent. Callers with no bound must pass a null string.
    if (!min.isNull())
        command.addParameter(QStringLiteral("min"), min);
    if (!max.isNull())
        command.addParameter(QStringLiteral("max"), max);
    addSigfigs(command, sigfigs);
    // Only the reduced form is spelled out; a full answer is what the request means when the
    // parameter is missing.
    if (!full)
        command.addParameter(QStringLiteral("full"), NO);
    // The target has to be in the command before it is handed to the session, as sending is the
    // last step.
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// The form without a value range. It asks for statistics together with the ranks, and treats
// sigfigs and full as the overload above does.
void VMaster::getExpressionForCPC(const CompactSet<int> &ranks, const QString &expression,
                                  const QString &filter, int sigfigs, bool full, Action *action)
{
    EvaluateForCpcCommand command(expression, filter, action);
    command.addParameter(QStringLiteral("statistics"), YES);
    command.addParameter(QStringLiteral("ranks"), YES);
    addSigfigs(command, sigfigs);
    if (!full)
        command.addParameter(QStringLiteral("full"), NO);
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// Compares the expressions over a set of ranks; the thread comparison below builds the same
// parameters but uses another command.
void VMaster::getExpressionListForGroupCompare(const CompactSet<int> &ranks,
                                               const QStringList &expressions,
                                               const QList<int> &tags,
                                               const QStringList &baselineValues,
                                               Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION_LIST, action);
    addGroupCompareParameters(command, expressions, tags, baselineValues);
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// Compares across the threads of one process, hence a single target node rather than a set, and
// the command made for threads.
void VMaster::getExpressionListForThreadCompare(int rank, const QStringList &expressions,
                                                const QList<int> &tags,
                                                const QStringList &baselineValues,
                                                Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_EXPRESSION_LIST_ACROSS_THREADS, action);
    addGroupCompareParameters(command, expressions, tags, baselineValues);
    command.setTargetNode(rank);
    sendThroughSession(command);
}

// Asks for statistics from a sample rather than from a full evaluation, with aggregates switched
// off.
void VMaster::sampleExpression(const CompactSet<int> &ranks, const QString &expression,
                               const QString &filter, double probability, Action *action)
{
    Command command = answeredCommand(CMD_SAMPLE_EXPRESSION, action);
    command.addEscapedParameter(expressionKey, expression);
    // Here the filter is always present, unlike in the other requests, which drop an empty one. A
    // null filter is replaced so that the parameter never carries a null string.
    command.addParameter(filterKey, filter.isNull() ? QStringLiteral("") : filter);
    // The probability travels as text with at most six significant digits: 0.05 becomes "0.05",
    // one third becomes "0.333333" and 0.00001 becomes "1e-05".
    command.addParameter(QStringLiteral("probability"), QString::number(probability, 'g', 6));
    command.addParameter(QStringLiteral("aggregates"), NO);
    command.addParameter(QStringLiteral("statistics"), YES);
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// Asks for counts for the given buckets. The bucket texts are passed on in the caller's order, and
// no aggregates are requested.
void VMaster::fillCPCBuckets(const CompactSet<int> &ranks, const QString &expression,
                             const QString &filter, const QStringList &buckets, Action *action)
{
    Command command = answeredCommand(CMD_FILL_CPC_BUCKETS, action);
    command.addEscapedParameter(expressionKey, expression);
    if (!filter.isEmpty())
        command.addParameter(filterKey, filter);
    command.addParameter(QStringLiteral("aggregates"), NO);
    command.addParameter(QStringLiteral("counts"), YES);
    command.addParameter(QStringLiteral("buckets"), buckets);
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// Evaluates an array over a set of ranks. The array comes from the expression object, the part
// wanted from the y lists, and the form of the answer from the flags. Most options are written
// only when set, so a plain request stays short.
void VMaster::evaluateArrayExpression(const CompactSet<int> &ranks, const QString &filter,
                                      const ArrayExpression &expression,
                                      const QList<unsigned long long> &ymins,
                                      const QList<unsigned long long> &ymaxs,
                                      const QList<unsigned long long> &yorigin,
                                      const QList<unsigned long long> &yextents,
                                      bool sendProgress, bool sparse, bool singleDimensionBlocks,
                                      bool binary, bool convertToDouble, bool forceRowMajor,
                                      bool extend, Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_ARRAY_EXPRESSION, action);
    addCommonArrayParameters(command, filter, expression);
    // Fetched once, so the test for empty and the list that is sent come from the same vector.
    const QVector<int> axes = expression.getAxes();
    if (!axes.isEmpty())
        command.addParameter(QStringLiteral("axes"), QVariant::fromValue(toList<int>(axes)));
    // The four window lists are independent: giving origin and extents does not require minima and
    // maxima, and each empty list is dropped alone.
    addWindow(command, QStringLiteral("ymins"), ymins);
    addWindow(command, QStringLiteral("ymaxs"), ymaxs);
    addWindow(command, QStringLiteral("yorigin"), yorigin);
    addWindow(command, QStringLiteral("yextents"), yextents);
    addSetFlag(command, QStringLiteral("send progress"), sendProgress);
    // Written even when false, so it must not be folded into addSetFlag with its neighbours.
    command.addParameter(QStringLiteral("sparse"), sparse);
    addSetFlag(command, QStringLiteral("single dimension blocks"), singleDimensionBlocks);
    addSetFlag(command, QStringLiteral("binary"), binary);
    addSetFlag(command, QStringLiteral("convert to double"), convertToDouble);
    addSetFlag(command, QStringLiteral("force row major"), forceRowMajor);
    addSetFlag(command, QStringLiteral("extend"), extend);
    // This is the layout of the array itself, taken from the expression and always sent. "force
    // row major" above is a separate wish of the caller.
    command.addParameter(QStringLiteral("z column major"), expression.isColumnMajor());
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// Takes the same array and filter as evaluateArrayExpression but no axes, window or format flags.
void VMaster::evaluateArrayExpressionStatistics(const CompactSet<int> &ranks,
                                                const QString &filter,
                                                const ArrayExpression &expression,
                                                Action *action)
{
    Command command = answeredCommand(CMD_EVALUATE_ARRAY_EXPRESSION_STATISTICS, action);
    addCommonArrayParameters(command, filter, expression);
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

void VMaster::getMemoryStatistics(const MemoryType &type, const CompactSet<int> &ranks,
                                  int limit, Action *action)
{
    Command command = answeredCommand(CMD_GET_MEM_STATS, action);
    // The memory type adds its own parameters to the command, so this code need not know which
    // kinds of memory exist.
    type.enrichCommand(command);
    // The limit is sent as text here and in getMemoryUsage, while getPointersForAddress sends it
    // as a number. Keep each form when changing these requests.
    command.addParameter(limitKey, QString::number(limit));
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// Extends the statistics request with allocators and report options. The leak flag is always
// written, in both states.
void VMaster::getMemoryUsage(const MemoryType &type, const CompactSet<int> &ranks, int limit,
                             const QStringList &customAllocators, Action *action,
                             bool leakReport, int locationLimit, int traceLimit)
{
    Command command = answeredCommand(CMD_GET_MEM_USAGE, action);
    type.enrichCommand(command);
    command.addParameter(limitKey, QString::number(limit));
    command.addParameter(QStringLiteral("customAllocators"), customAllocators);
    command.addParameter(QStringLiteral("leakReport"), leakReport);
    // Zero or less means the caller set no limit for locations or traces, and each is then left
    // out. With 10 and 0, only locationLimit 10 is sent.
    if (locationLimit > 0)
        command.addParameter(QStringLiteral("locationLimit"), locationLimit);
    if (traceLimit > 0)
        command.addParameter(QStringLiteral("traceLimit"), traceLimit);
    command.setTargetNodes(ranks);
    sendThroughSession(command);
}

// Asks only the rank of this object. Both limits are sent as given, without the test for positive
// values that getMemoryUsage makes.
void VMaster::getPointersForAddress(const MemoryType &type, const QString &key, int limit,
                                   int siteLimit, Action *action)
{
    Command command = answeredCommand(CMD_GET_POINTERS, action);
    type.enrichCommand(command);
    command.addParameter(QStringLiteral("key"), key);
    command.addParameter(limitKey, limit);
    command.addParameter(QStringLiteral("siteLimit"), siteLimit);
    sendToRank(command);
}

void VMaster::getPointerDetails(const QString &pointer, Action *action)
{
    Command command = answeredCommand(CMD_GET_POINTER_DETAILS, action);
    command.addParameter(QStringLiteral("pointer"), pointer);
    sendToRank(command);
}
