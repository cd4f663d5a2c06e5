/*
 * Turns logbook entries into captioned lines of plain text. Most handlers unpack an entry and pass
 * it to print(), which splits the text and leaves each line to printLine(); raw output goes
 * straight to the stream instead. setFileName() fixes both the target and the pattern of the
 * temporary name, and close() later moves the finished temporary over the target or records the
 * failure in mCloseError. In test mode the text is also collected in capturedText, which
 * toString() returns.
 */
#include "debugger/logbook/ui/textlog.h"

#include "common/config/nomenclature.h"
#include "common/utils/fileutil.h"
#include "common/utils/singleton.h"
#include "common/widgets/humanbytes.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/responses/tracepointresponse.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString lineFormat = QStringLiteral("%1: %2");
const QString messageCaption = QStringLiteral("message");
const QString lineSeparator = QStringLiteral("\n");
const QString captionWithRanks = QStringLiteral("%1 (%2)");

} // namespace

TextLog::TextLog(QObject *parent)
    : FileOfflineLog(parent)
{
    stopMode = Collect;
    dataMode = Collect;
}

TextLog::~TextLog()
{
    // A base class destructor can no longer reach this override, so the call has to be made here
    // or an open report would never be renamed to its target.
    close();
}

TextLog *TextLog::createTextLog(const QFileInfo &file, QObject *parent)
{
    auto *log = new TextLog(parent);
    // The absolute path keeps the target fixed even if the working directory changes before
    // close(). Without a parent, the caller has to delete the returned log.
    log->setFileName(file.absoluteFilePath());
    return log;
}

void TextLog::setFileName(const QString &name)
{
    mTarget = name;
    // For "/tmp/run.txt" the pattern is "/tmp/run.txt.XXXXXX.part". Staying in the target's
    // directory matters, as rename() cannot move a file across file systems. An empty name clears
    // the pattern, and close() then has no target to replace.
    setTemporaryPattern(name.isEmpty() ? QString() : name + QStringLiteral(".XXXXXX.part"));
}

void TextLog::close()
{
    if (!file.isOpen() || mTarget.isEmpty()) {
        FileOfflineLog::close();
        return;
    }
    // The name is taken while the file is still open, because both the removal and the rename come
    // after closing.
    const QString temporary = file.fileName();
    mCloseError.clear();
    QString error;
    // A report cut short (a full disk) must not take the place of the
    // last good one.
    if (!closeChecked(&error)) {
        QFile::remove(temporary);
        mCloseError = error;
        fprintf(stderr, "%s\n",
                qPrintable(tr("Could not write the report '%1': %2. The file there before, if "
                              "any, is left as it was.")
                               .arg(mTarget, error)));
        return;
    }
    // rename() replaces the target in one step: a reader sees the old
    // report or the new one, never half of one.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(mTarget).constData())
        != 0) {
        // errno is turned into text first, since the calls that print the message may overwrite
        // it. Unlike after a failed write, the temporary stays on disk: it holds the complete
        // report, and the message names it.
        mCloseError = QString::fromLocal8Bit(std::strerror(errno));
        fprintf(stderr, "%s\n",
                qPrintable(tr("Could not replace the report '%1' with '%2'.")
                               .arg(mTarget, temporary)));
    }
}

void TextLog::printLine(const QString &prefix, const QString &text)
{
    // Passing both values to one arg() call fills the places in a single pass, so a "%1" or "%2"
    // inside the logged text stays as it is.
    const QString line = lineFormat.arg(prefix, text);
    stream << line << Qt::endl;
    if (OfflineSupport::isTestMode())
        capturedText += line + lineSeparator;
    flush();
}

void TextLog::print(const QString &prefix, const QString &text)
{
    // Empty parts are dropped, so "a\n\nb\n" gives two lines and an empty text gives none. That
    // lets handleMessage() print the details without checking whether there are any.
    const QStringList lines = text.split(lineSeparator, Qt::SkipEmptyParts);
    for (const QString &line : lines)
        printLine(prefix, line);
}

void TextLog::print(const QString &caption, const CompactSet<int> &ranks, const QString &text,
                    const QString &fallback)
{
    print(captionWithRanks.arg(caption, getRankPrefix(ranks, fallback)), text);
}

void TextLog::handleMessage(const LogMessage *message)
{
    if (!message)
        return;
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    // The snapshot is stopped before the message is printed, so anything written by stopping it
    // stands above the message.
    if (message->isProgressAction() && support->snapshotInProgress)
        support->stopSnapshot();
    print(messageCaption, message->ranks(), message->text(), QString());
    print(messageCaption, message->ranks(), message->details(), QString());
}

void TextLog::handleAddTracepoint(const LogAddTracepoint *tracepoint)
{
    // A null pointer stays null when converted to the base class, and handleMessage() returns on
    // it.
    handleMessage(tracepoint);
}

void TextLog::handleEditTracepoint(const LogEditTracepoint *tracepoint)
{
    handleMessage(tracepoint);
}

void TextLog::handleStop(const LogStop *stop)
{
    if (stop)
        print(messageCaption, stop->ranks(), stop->text(), QString());
}

void TextLog::handleOutput(const LogOutput *output)
{
    if (!output)
        return;
    const OutputLine &line = output->line();
    print(line.channel, line.ranks, line.text, output->prefix());
}

void TextLog::handleRawOutput(const LogRawOutput *output)
{
    if (!output)
        return;
    const QString text = output->printable();
    // Raw text gets no caption, no ranks and no line break of its own in the stream. Only the
    // captured copy has a separator added.
    stream << text;
    if (OfflineSupport::isTestMode())
        capturedText += text + lineSeparator;
}

void TextLog::handleParallelStacks(const LogData *stacks)
{
    if (!stacks)
        return;
    print(messageCaption, stacks->caption());
    const QList<QVariant> rows = addVariablesForStack(stacks->data().toList());
    print(messageCaption, FileUtil::toTable(rows));
}

void TextLog::handleStack(const LogData *stack)
{
    if (!stack)
        return;
    print(messageCaption, stack->caption());
    print(messageCaption, stack->data().toString());
}

void TextLog::handleVariables(const LogData *variables)
{
    if (!variables)
        return;
    QList<QVariant> items;
    // QMap iterates in key order, so the variables come out sorted by name.
    const QMap<QString, QVariant> map = variables->data().toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        items.append(it.key() + QLatin1Char(':'));
        QList<QVariant> values = it.value().toList();
        // A value list holds at least its tag text; one without shows the
        // name alone.
        if (values.isEmpty())
            continue;
        // Taking the tag off first means that the size checked next counts only what follows it. A
        // tag that contains TAG_DIFFER with values a and b yields a, b and "(different)"; with any
        // other number of values no mark is added.
        const QString tag = values.takeFirst().toString();
        if (tag.contains(LogData::TAG_DIFFER) && values.size() == 2)
            values.append(tr("(different)"));
        // Appending a QList to a QList adds its elements one by one, so items stays flat: "x:",
        // then the values of x, then the next name.
        items.append(values);
    }
    print(messageCaption, variables->caption());
    print(messageCaption, TracepointLogModel::textFromLists(QVariant(items), false));
}

void TextLog::handleTracepoint(const TracepointResponse *tracepoint)
{
    if (!tracepoint)
        return;
    const BreakpointModel *model = BreakpointModel::getInstance();
    // Without a breakpoint model the plain id stands in for the display text.
    const QString name
        = model ? model->getDisplayText(tracepoint->id()) : QString::number(tracepoint->id());
    const QString text = QStringLiteral("[%1] ").arg(name)
        + TracepointLogModel::textFromLists(
                             TracepointLogModel::variableLists(tracepoint->variables(),
                                                               VariableListFlags::None),
                             false);
    print(QStringLiteral("tracepoint"), tracepoint->getNodeIds(), text, QString());
}

void TextLog::handleLeaks(const LogLeaks *leaks)
{
    if (!leaks)
        return;
    print(messageCaption, tr("Leak Report"));
    const QList<RankAllocations> &ranks = leaks->getAllocationList();
    for (const RankAllocations &rank : ranks) {
        QStringList pieces;
        for (const FunctionAllocations &function : rank.functions)
            pieces << QStringLiteral("%1 %2").arg(humanBytes(function.size), function.function);
        if (rank.others.size != 0)
            pieces << QStringLiteral("%1 Others").arg(humanBytes(rank.others.size));
        // A line reads "Rank 0 : total | size function | size Others |". With no functions and no
        // others, only the total and the empty separators are left.
        print(messageCaption,
              QStringLiteral("Rank %1 : %2").arg(rank.rank).arg(humanBytes(rank.totals.size))
                  + QStringLiteral(" | ") + pieces.join(QStringLiteral(" | "))
                  + QStringLiteral(" |"));
    }
    // The second pass starts only after every rank has its summary line, so the totals stand
    // together above the backtraces.
    for (const RankAllocations &rank : ranks) {
        for (const FunctionAllocations &function : rank.functions) {
            print(messageCaption, QStringLiteral("Backtraces for [%1] on [rank %2]")
                                      .arg(function.function)
                                      .arg(rank.rank));
            for (const BacktraceAllocations &trace : function.backtraces) {
                print(messageCaption, QStringLiteral("Size : %1 Count : %2")
                                          .arg(humanBytes(trace.size))
                                          .arg(trace.count));
                for (int i = 0; i < trace.backtrace.size(); ++i)
                    print(messageCaption,
                          QStringLiteral("#%1 %2").arg(i).arg(trace.backtrace.at(i)));
            }
        }
    }
    // printLine() is used on purpose instead of print(): the text goes out in one piece, so only
    // the heading gets the caption and the CSV rows below it stay bare, with empty lines kept.
    printLine(messageCaption, tr("Raw CSV data from the Leak Report:\n%1").arg(leaks->getCsv()));
}

QVariant TextLog::constructVariablesContent(const QString &rankAndThread,
                                            const QMap<QString, QVariant> &variables, int)
{
    if (variables.isEmpty())
        return QString();
    const QString rankWord = Nomenclature::rank(true, false, false, true);
    const QString threadWord = Nomenclature::thread(true, false, false, true).mid(1);
    QString text = rankAndThread;
    // The space after each word becomes an equals sign. If the words were "Rank" and "Thread",
    // "Rank 0 Thread 1" would become "[Rank=0 Thread=1]".
    text.replace(QStringLiteral("%1 ").arg(rankWord), QStringLiteral("%1=").arg(rankWord));
    text.replace(QStringLiteral("%1 ").arg(threadWord), QStringLiteral("%1=").arg(threadWord));
    text = QLatin1Char('[') + text + QLatin1Char(']');
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        // The value text follows the tag text and the picture.
        const QList<QVariant> values = it.value().toList();
        // value(2) gives an invalid QVariant for a list of fewer than three entries, so such a
        // variable shows as "x=" with nothing after it instead of reading out of range.
        text += QStringLiteral(", %1=%2").arg(it.key(), values.value(2).toString());
    }
    return text;
}
