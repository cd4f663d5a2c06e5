#include "profilersystemlogloader.h"

#include "common/protocol/command.h"
#include "common/protocol/exception.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/responsefactory.h"
#include "common/utils/htmlutil.h"
#include "debugger/responses/registerresponses.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerplayresponse.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>

#include <exception>
#include <memory>

namespace {

const QLatin1String sessionStart("<all_communications");
const QLatin1String commandStart("<command");
const QLatin1String responseStart("<response");
const QLatin1String commandEnd("</command>");
const QLatin1String responseEnd("</response>");
const QLatin1String selfClosed("/>");

// Bytes read at a time; the text of a line or message is decoded once, into
// one buffer, whatever its size.
constexpr qint64 chunkSize = 256 * 1024;
// A line that is not part of a message is looked at only this far before
// the rest of it is dropped unread, so that a huge line of another kind
// costs no memory.
constexpr int lookAhead = 64 * 1024;
// At most this much of a message that cannot be read is shown in the log.
constexpr int shownText = 4096;

enum class Kind {
    None,
    // first pass
    PlayCommand,
    SamplesCommand,
    TreeserverInit,
    PlayResponse,
    InitSucceeded,
    // second pass
    HistogramBlock,
    GetFiles,
    Replayed,
};

bool isCommand(Kind kind)
{
    return kind == Kind::PlayCommand || kind == Kind::SamplesCommand
        || kind == Kind::TreeserverInit;
}

struct Recognised
{
    const char *text;
    Kind kind;
};

// What a start line must contain, per pass, in this order.
const Recognised firstPassCommands[] = {
    {"name=\"lum_play\"", Kind::PlayCommand},
    // Whether the run gathered histograms is the log's to say, not the
    // replaying program's settings.
    {"name=\"lum_send_samples\"", Kind::SamplesCommand},
};
const Recognised firstPassResponses[] = {
    {"name=\"lum_play_response\"", Kind::PlayResponse},
    {"name=\"init succeeded\"", Kind::InitSucceeded},
};
const Recognised secondPassResponses[] = {
    {"name=\"lum_histogram_block_response\"", Kind::HistogramBlock},
    {"name=\"lum_sampler_init\"", Kind::Replayed},
    {"name=\"lum_sample_block_response\"", Kind::Replayed},
    {"name=\"lum_metric_errors_response\"", Kind::Replayed},
    {"name=\"lum_send_external_metrics_response\"", Kind::Replayed},
    {"name=\"lum_send_samples_response\"", Kind::Replayed},
    {"command=\"get files\"", Kind::GetFiles},
    {"name=\"lum_send_position_metric_block_response\"", Kind::Replayed},
    {"name=\"lum_send_spe_tables_response\"", Kind::Replayed},
    {"name=\"lum_send_thread_affinity_data_response\"", Kind::Replayed},
    // The driver takes the communication matrices whenever they come; a
    // replay without them would lose the run's matrices.
    {"name=\"lum_send_mpi_comm_matrix_data_response\"", Kind::Replayed},
    // The histogram pass completes on its closing answer; without it a run
    // with histograms would never be complete.
    {"name=\"lum_send_histograms_response\"", Kind::Replayed},
};

bool isSpace(QChar c)
{
    return c.isSpace();
}

// The index of the '>' that ends the start tag whose '<' is at or before
// `*from`, or -1 when the text ends first; then `*from` and `*quote` say
// where to go on. A '>' inside a quoted attribute value does not end it.
int startTagEnd(QStringView text, int *from, QChar *quote)
{
    for (int i = *from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote->isNull()) {
            if (c == *quote)
                *quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            *quote = c;
        } else if (c == QLatin1Char('>')) {
            return i;
        }
    }
    *from = text.size();
    return -1;
}

int startTagEnd(QStringView text)
{
    int from = 0;
    QChar quote;
    return startTagEnd(text, &from, &quote);
}

// Whether the trimmed line closes the element it starts: "<x .../>" or
// "<x ...>...</x>" on one line.
bool closedOnStartLine(QStringView trimmed, Kind kind)
{
    return trimmed.endsWith(selfClosed)
        || trimmed.endsWith(isCommand(kind) ? commandEnd : responseEnd);
}

// Whether the trimmed line opens another element of the tag `start`
// ("<response" followed by a blank, '>' or '/').
bool opensTag(QStringView trimmed, QLatin1String start)
{
    if (!trimmed.startsWith(start))
        return false;
    if (trimmed.size() == start.size())
        return true;
    const QChar next = trimmed.at(start.size());
    return next.isSpace() || next == QLatin1Char('>') || next == QLatin1Char('/');
}

void registerAnswers()
{
    static const bool registered = [] {
        registerDebuggerResponses();
        LUMResponseFactoryPlugin::registerOnce();
        return true;
    }();
    Q_UNUSED(registered)
}

QString shortened(const QString &text)
{
    return text.size() > shownText ? text.left(shownText) + QStringLiteral("...") : text;
}

// One pass over a log: the lines are decoded into one buffer as they are
// read; a line that begins a recognised message stays there, with the
// lines that follow, until the message ends.
class LogPass
{
public:
    LogPass(ProfilerSystemLogLoader::LogFilePass pass, ProfilerPlayResponse *playResponse,
            InitSucceededResponse *initResponse, QString *treeserverTargets,
            QString *playCommandText, bool *sawHistogramBlock, ProfilerSystem *system,
            QSet<QString> *debugFiles, bool *collectHistograms)
        : mPass(pass)
        , mPlayResponse(playResponse)
        , mInitResponse(initResponse)
        , mTreeserverTargets(treeserverTargets)
        , mPlayCommandText(playCommandText)
        , mSawHistogramBlock(sawHistogramBlock)
        , mSystem(system)
        , mDebugFiles(debugFiles)
        , mCollectHistograms(collectHistograms)
    {
    }

    void read(QFile &file);
    int sessions() const { return mSessions; }

private:
    void feed(const QString &decoded);
    void processLines();
    // The line [start, end) of the buffer; returns how many characters it
    // took off the front of the buffer.
    int handleLine(int start, int end);
    void lookAtLongLine();
    Kind recognise(QStringView trimmed) const;
    int completeElement(int end);
    void process(const QString &text, Kind kind);
    void processResponse(const QString &text, Kind kind);
    void processCommand(const QString &text, Kind kind);
    void resetElement();
    // Whether lines other than session starts are looked at.
    bool reading() const
    {
        return !mCountingOnly && (mPass == ProfilerSystemLogLoader::SecondPass || mSessions > 0);
    }

    const ProfilerSystemLogLoader::LogFilePass mPass;
    ProfilerPlayResponse *const mPlayResponse;
    InitSucceededResponse *const mInitResponse;
    QString *const mTreeserverTargets;
    QString *const mPlayCommandText;
    bool *const mSawHistogramBlock;
    ProfilerSystem *const mSystem;
    QSet<QString> *const mDebugFiles;
    bool *const mCollectHistograms;

    int mSessions = 0;
    // After the second session start only the session starts are counted.
    bool mCountingOnly = false;

    // Decoded text: the message being read (from mElementStart) or else the
    // line being read (from mLineStart), then what has been decoded after.
    QString mText;
    int mLineStart = 0;
    int mScanFrom = 0;
    // The rest of the current line is dropped as it comes.
    bool mSkipping = false;
    // The current line is long and has been looked at already: it begins a
    // message (or is part of one).
    bool mLineKept = false;
    // Where the look for the end of a long line's start tag goes on
    // (relative to the line), and the quote it is in.
    int mTagScan = -1;
    QChar mTagQuote;

    bool mInElement = false;
    Kind mKind = Kind::None;
    int mElementStart = 0;
    // Elements of the message's own tag opened inside it and not closed yet.
    int mDepth = 0;
};

void LogPass::read(QFile &file)
{
    QTextCodec *const codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    QByteArray chunk(int(chunkSize), Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunkSize);
        if (got <= 0)
            break;
        feed(codec->toUnicode(chunk.constData(), int(got), &state));
    }
    // A last line without a line break.
    if (!mSkipping && mLineStart < mText.size()) {
        mText.append(QLatin1Char('\n'));
        processLines();
    }
}

void LogPass::feed(const QString &decoded)
{
    int from = 0;
    if (mSkipping) {
        const int end = decoded.indexOf(QLatin1Char('\n'));
        if (end < 0)
            return;
        mSkipping = false;
        mLineKept = false;
        mTagScan = -1;
        from = end + 1;
    }
    if (from == 0)
        mText.append(decoded);
    else
        mText.append(decoded.constData() + from, decoded.size() - from);
    processLines();

    // What lies before the message or line being read is no longer needed.
    const int keepFrom = mInElement ? mElementStart : mLineStart;
    if (keepFrom > 0) {
        mText.remove(0, keepFrom);
        mLineStart -= keepFrom;
        mScanFrom -= keepFrom;
        mElementStart = mInElement ? 0 : mElementStart;
    }
    if (mText.capacity() > 4 * chunkSize && mText.capacity() > 4 * mText.size())
        mText.squeeze();
    if (!mSkipping && !mLineKept && mText.size() - mLineStart > lookAhead)
        lookAtLongLine();
}

void LogPass::processLines()
{
    for (;;) {
        const int end = mText.indexOf(QLatin1Char('\n'), mScanFrom);
        if (end < 0) {
            mScanFrom = mText.size();
            return;
        }
        const int removed = handleLine(mLineStart, end);
        mLineStart = mScanFrom = end + 1 - removed;
        mLineKept = false;
        mTagScan = -1;
    }
}

// A line that has no end yet and is already long: outside a message,
// unless it begins one that is recognised, the rest of it is not read.
void LogPass::lookAtLongLine()
{
    const QStringView line = QStringView(mText).mid(mLineStart);
    int first = 0;
    while (first < line.size() && isSpace(line.at(first)))
        ++first;
    if (first == line.size()) {
        // Only blanks so far: they carry nothing.
        if (!mInElement)
            mText.truncate(mLineStart);
        mScanFrom = mText.size();
        mTagScan = -1;
        return;
    }
    const QStringView trimmed = line.mid(first);
    if (trimmed.startsWith(sessionStart)) {
        // Handled when the line ends; its end is not needed.
        mText.truncate(mLineStart + first + sessionStart.size());
        mText.append(QLatin1Char('\n'));
        processLines();
        mSkipping = true;
        return;
    }
    if (mInElement) {
        mLineKept = true;
        return;
    }
    bool keep = false;
    if (reading() && (trimmed.startsWith(commandStart) || trimmed.startsWith(responseStart))) {
        // The start tag is looked for where the last look stopped.
        if (mTagScan < first) {
            mTagScan = first;
            mTagQuote = QChar();
        }
        if (startTagEnd(line, &mTagScan, &mTagQuote) < 0)
            return; // decided when the start tag or the line ends
        keep = recognise(trimmed) != Kind::None;
    }
    if (keep) {
        mLineKept = true;
    } else {
        mText.truncate(mLineStart);
        mScanFrom = mLineStart;
        mSkipping = true;
    }
}

Kind LogPass::recognise(QStringView trimmed) const
{
    const bool command = trimmed.startsWith(commandStart);
    if (!command && !trimmed.startsWith(responseStart))
        return Kind::None;
    // The message's own attributes are those of its start tag.
    const int tagEnd = startTagEnd(trimmed);
    const QStringView tag = tagEnd < 0 ? trimmed : trimmed.left(tagEnd + 1);
    const auto contains = [tag](const char *text) {
        return tag.contains(QLatin1String(text));
    };
    if (mPass == ProfilerSystemLogLoader::FirstPass) {
        if (command) {
            for (const Recognised &r : firstPassCommands) {
                if (contains(r.text))
                    return r.kind;
            }
            if (contains("name=\"init\"") && contains("target=\"treeserver\""))
                return Kind::TreeserverInit;
            return Kind::None;
        }
        for (const Recognised &r : firstPassResponses) {
            if (contains(r.text))
                return r.kind;
        }
        return Kind::None;
    }
    if (command)
        return Kind::None;
    for (const Recognised &r : secondPassResponses) {
        if (contains(r.text))
            return r.kind;
    }
    return Kind::None;
}

int LogPass::handleLine(int start, int end)
{
    const QStringView line = QStringView(mText).mid(start, end - start);
    const QStringView trimmed = line.trimmed();
    if (trimmed.startsWith(sessionStart)) {
        ++mSessions;
        // A message that a session start interrupts was cut off.
        resetElement();
        if (mSessions > 1)
            mCountingOnly = true;
        return 0;
    }
    if (!reading())
        return 0;

    if (!mInElement) {
        const Kind kind = recognise(trimmed);
        if (kind == Kind::None)
            return 0;
        if (kind == Kind::HistogramBlock && mSawHistogramBlock)
            *mSawHistogramBlock = true;
        mInElement = true;
        mKind = kind;
        mElementStart = start;
        mDepth = 0;
        if (closedOnStartLine(trimmed, kind))
            return completeElement(end);
        return 0;
    }

    const QLatin1String open = isCommand(mKind) ? commandStart : responseStart;
    const QLatin1String close = isCommand(mKind) ? commandEnd : responseEnd;
    if (trimmed.startsWith(close)) {
        if (mDepth == 0)
            return completeElement(end);
        --mDepth;
    } else if (opensTag(trimmed, open) && !closedOnStartLine(trimmed, mKind)) {
        // An element of the same tag inside the message ("exception"
        // answers inside "init succeeded"): its end line is not the
        // message's.
        ++mDepth;
    }
    return 0;
}

// The message [mElementStart, end) is complete. A message that fills most
// of the buffer is moved out rather than copied.
int LogPass::completeElement(int end)
{
    const Kind kind = mKind;
    const int length = end - mElementStart;
    const int rest = mText.size() - (end + 1);
    int removed = 0;
    QString text;
    if (mElementStart == 0 && length >= rest) {
        QString after = mText.mid(end + 1);
        mText.truncate(end);
        text = std::move(mText);
        mText = std::move(after);
        removed = end + 1;
    } else {
        text = mText.mid(mElementStart, length);
    }
    resetElement();
    process(text, kind);
    return removed;
}

void LogPass::resetElement()
{
    mInElement = false;
    mKind = Kind::None;
    mElementStart = 0;
    mDepth = 0;
}

void LogPass::process(const QString &text, Kind kind)
{
    // An answer that the reading or replaying refuses by throwing is
    // logged, and the replay goes on with the next.
    try {
        if (isCommand(kind))
            processCommand(text, kind);
        else
            processResponse(text, kind);
    } catch (ExceptionBase *error) {
        const std::unique_ptr<ExceptionBase> owned(error);
        qDebug("%s", qPrintable(QStringLiteral("Replaying a recorded message failed: %1")
                                    .arg(error->getMessages().join(QLatin1Char(' ')))));
    } catch (const std::exception &error) {
        qDebug("Replaying a recorded message failed: %s", error.what());
    }
}

void LogPass::processResponse(const QString &text, Kind kind)
{
    const std::unique_ptr<Response> response(ResponseFactory::getFactory()->createResponse(text));
    // The session drops an answer its class cannot read; so does the replay.
    if (!response || response->isNull()) {
        const QString rule(69, QLatin1Char('='));
        qDebug("%s", qPrintable(QLatin1Char(' ') + rule
                                + QStringLiteral("\nWarning: failed to parse response:\n")
                                + shortened(text) + QLatin1Char('\n') + rule));
        return;
    }
    switch (kind) {
    case Kind::PlayResponse:
        if (mPlayResponse) {
            if (const auto *play = dynamic_cast<const ProfilerPlayResponse *>(response.get()))
                mPlayResponse->mergeResponse(nullptr, *play);
        }
        return;
    case Kind::InitSucceeded:
        if (mInitResponse && dynamic_cast<InitSucceededResponse *>(response.get()))
            mInitResponse->merge(nullptr, response.get());
        return;
    case Kind::GetFiles:
        if (mDebugFiles)
            mDebugFiles->unite(
                ProfilerSystemLogLoader::parseGetFilesResponse(text.split(QLatin1Char('\n'))));
        return;
    case Kind::HistogramBlock:
    case Kind::Replayed:
        if (mSystem)
            mSystem->responseReceived(response.get());
        return;
    case Kind::None:
    case Kind::PlayCommand:
    case Kind::SamplesCommand:
    case Kind::TreeserverInit:
        return;
    }
}

void LogPass::processCommand(const QString &text, Kind kind)
{
    if (kind == Kind::PlayCommand) {
        if (mPlayCommandText)
            *mPlayCommandText = text;
        return;
    }
    if (kind == Kind::SamplesCommand ? !mCollectHistograms : !mTreeserverTargets)
        return;
    QDomDocument document;
    if (!document.setContent(text))
        return;
    const Command command(document.documentElement());
    if (kind == Kind::SamplesCommand) {
        *mCollectHistograms = command.getValue(QStringLiteral("collectHistograms")).toBool();
        return;
    }
    const QString target = command.getValue(QStringLiteral("target")).toString();
    if (target.isEmpty())
        return;
    if (mTreeserverTargets->isEmpty())
        *mTreeserverTargets = target;
    else if (target != *mTreeserverTargets)
        *mTreeserverTargets += QStringLiteral(" ; ") + target;
}

bool isYes(const Command &command, const QString &name)
{
    return command.getValue(name).toString() == QLatin1String("yes");
}

unsigned unsignedValue(const Command &command, const QString &name)
{
    bool ok = false;
    const unsigned value = command.getValue(name).toString().toUInt(&ok, 10);
    return ok ? value : 0;
}

// The type from the current parameter, else from the older pair of yes/no
// parameters ("static..." yes and "dynamic..." not yes: static); false
// when neither is there.
bool typeFromPair(const Command &command, const QString &staticName, const QString &dynamicName,
                  bool *isStatic)
{
    if (!command.hasValue(staticName) || !command.hasValue(dynamicName))
        return false;
    *isStatic = isYes(command, staticName) && !isYes(command, dynamicName);
    return true;
}

} // namespace

ProfilerSystemLogLoader::ProfilerSystemLogLoader(
        const QString &target, const QDateTime &targetLastModified, int numTargetProcs,
        int numNodes, QFlags<ProfilerSystem::Flag> flags, ProfilerData::SamplerType samplerType,
        ProfilerData::WrapperType wrapperType, MetricDefinitions &metricDefinitions,
        unsigned startOffset, unsigned stopOffset, bool enableCudaPcSampling,
        bool enableCudaMemcpyAnalysis, bool enableSpe, const QString &speFilter,
        bool captureEnvironmentVariables, const QString &launchHost,
        MpiCommMatrixType mpiCommMatrixType)
    : ProfilerSystem(target, targetLastModified, numTargetProcs, numNodes, flags, samplerType,
                     wrapperType, metricDefinitions, startOffset, stopOffset,
                     enableCudaPcSampling, enableCudaMemcpyAnalysis, enableSpe, speFilter,
                     CompactSet<int>(), captureEnvironmentVariables, launchHost,
                     mpiCommMatrixType)
{
}

void ProfilerSystemLogLoader::handleException(Exception *exception)
{
    const std::unique_ptr<Exception> owned(exception);
    if (owned)
        qDebug("%s", qPrintable(owned->toString()));
}

bool ProfilerSystemLogLoader::parseLogFile(const QString &logFileName, LogFilePass pass,
                                           int *sessionCount, ProfilerPlayResponse *playResponse,
                                           InitSucceededResponse *initResponse,
                                           QString *treeserverTargets, QString *playCommandText,
                                           bool *sawHistogramBlock, ProfilerSystem *system,
                                           QSet<QString> *debugFiles, bool *collectHistograms)
{
    QFile file(logFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("%s: Unable to open log file: %s", Q_FUNC_INFO, qPrintable(logFileName));
        return false;
    }
    registerAnswers();
    LogPass reader(pass, playResponse, initResponse, treeserverTargets, playCommandText,
                   sawHistogramBlock, system, debugFiles, collectHistograms);
    reader.read(file);
    file.close();
    if (sessionCount)
        *sessionCount = reader.sessions();
    return true;
}

QSet<QString> ProfilerSystemLogLoader::parseGetFilesResponse(const QStringList &lines)
{
    static const QRegularExpression item(QStringLiteral("<item>(.*)</item>"));
    static const QRegularExpression sourceFile(QStringLiteral("<source_file>(.*)</source_file>"));
    const bool items
        = lines.size() >= 3 && lines.at(1).contains(QLatin1String("type=\"QStringList\""));
    const QRegularExpression &pattern = items ? item : sourceFile;
    QSet<QString> files;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch())
            files.insert(HtmlUtil::toText(match.captured(1)));
    }
    return files;
}

ProfilerData *ProfilerSystemLogLoader::createFromFile(const QString &logFileName,
                                                      int *sessionCount, QString *error)
{
    ProfilerPlayResponse playResponse;
    InitSucceededResponse initResponse;
    QString treeserverTargets;
    QString playCommandText;
    int sessions = 0;
    bool collectHistograms = false;
    parseLogFile(logFileName, FirstPass, &sessions, &playResponse, &initResponse,
                 &treeserverTargets, &playCommandText, nullptr, nullptr, nullptr,
                 &collectHistograms);
    if (sessionCount)
        *sessionCount = sessions;

    const auto fail = [error](const QString &message) -> ProfilerData * {
        if (error)
            *error = message;
        return nullptr;
    };

    QDomDocument document(QStringLiteral("command"));
    document.setContent(playCommandText);
    const Command play(document.firstChildElement());
    if (play.getName() != QLatin1String("lum_play"))
        return fail(QStringLiteral(
                "File corrupt or not a log file - did not read expected <tt>%1</tt> element.")
                            .arg(QStringLiteral("lum_play")));

    const bool staticLinked = isYes(play, QStringLiteral("staticLinked"));
    const int numProcs = int(qMin<qint64>(play.getTargetNodes().storedSize(), INT_MAX));

    ProfilerData::SamplerType samplerType = ProfilerData::SharedSampler;
    const QString samplerName = play.getValue(QStringLiteral("samplerType")).toString();
    bool staticSampler = false;
    if (samplerName == QLatin1String("SharedSampler")) {
        samplerType = ProfilerData::SharedSampler;
    } else if (samplerName == QLatin1String("StaticSampler")) {
        samplerType = ProfilerData::StaticSampler;
    } else if (typeFromPair(play, QStringLiteral("staticSampler"),
                            QStringLiteral("dynamicSampler"), &staticSampler)) {
        samplerType = staticSampler ? ProfilerData::StaticSampler : ProfilerData::SharedSampler;
    } else {
        return fail(QStringLiteral("samplerType missing or invalid, ensure you are using a "
                                   "version of LUM compatible with version in the log file"));
    }

    ProfilerData::WrapperType wrapperType = ProfilerData::SharedWrapper;
    const QString wrapperName = play.getValue(QStringLiteral("wrapperType")).toString();
    bool staticWrapper = false;
    if (wrapperName == QLatin1String("SharedWrapper")) {
        wrapperType = ProfilerData::SharedWrapper;
    } else if (wrapperName == QLatin1String("StaticWrapper")) {
        wrapperType = ProfilerData::StaticWrapper;
    } else if (wrapperName == QLatin1String("PrecompiledWrapper")) {
        wrapperType = ProfilerData::PrecompiledWrapper;
    } else if (typeFromPair(play, QStringLiteral("staticWrapper"),
                            QStringLiteral("dynamicWrapper"), &staticWrapper)) {
        wrapperType = staticWrapper ? ProfilerData::StaticWrapper : ProfilerData::SharedWrapper;
    } else {
        return fail(QStringLiteral("wrapperType missing or invalid, ensure you are using a "
                                   "version of LUM compatible with version in the log file"));
    }

    const unsigned startOffset = unsignedValue(play, QStringLiteral("startOffset"));
    const unsigned stopOffset = unsignedValue(play, QStringLiteral("stopOffset"));
    const bool cudaPcSampling = isYes(play, QStringLiteral("enableCudaPcSampling"));
    const bool cudaMemcpyAnalysis = isYes(play, QStringLiteral("enableCudaMemcpyAnalysis"));
    const bool spe = isYes(play, QStringLiteral("enableSPE"));
    const QString speFilter = play.getValue(QStringLiteral("speFilter")).toString();
    const MpiCommMatrixType matrixType = play.hasValue(QStringLiteral("mpiCommMatrixType"))
        ? MpiCommMatrixType::fromString(
                play.getValue(QStringLiteral("mpiCommMatrixType")).toString())
        : MpiCommMatrixType();
    MetricDefinitions metricDefinitions = MetricDefinitions::fromQVariantMap(
            play.getValue(QStringLiteral("metricDefinitions")).toMap());

    const QString target
        = treeserverTargets.isEmpty() ? QStringLiteral("log2lum-target") : treeserverTargets;
    QFlags<ProfilerSystem::Flag> flags = ProfilerSystem::MpiJob;
    if (staticLinked)
        flags |= ProfilerSystem::StaticLinked;
    ProfilerSystemLogLoader loader(target, QDateTime(), numProcs, initResponse.getCount(), flags,
                                   samplerType, wrapperType, metricDefinitions, startOffset,
                                   stopOffset, cudaPcSampling, cudaMemcpyAnalysis, spe, speFilter,
                                   false, QStringLiteral("log2lum"), matrixType);
    loader.setEnableHistograms(collectHistograms);
    connect(&loader, &ProfilerSystem::reportException, &loader,
            &ProfilerSystemLogLoader::handleException);
    try {
        loader.processCompletePlayResponse(nullptr, &playResponse);
    } catch (ExceptionBase *thrown) {
        const std::unique_ptr<ExceptionBase> owned(thrown);
        qDebug("%s", qPrintable(QStringLiteral("Replaying the play answer failed: %1")
                                    .arg(thrown->getMessages().join(QLatin1Char(' ')))));
    }

    bool sawHistogramBlock = false;
    QSet<QString> debugFiles;
    parseLogFile(logFileName, SecondPass, nullptr, nullptr, nullptr, nullptr, nullptr,
                 &sawHistogramBlock, &loader, &debugFiles);
    if (!sawHistogramBlock)
        loader.samplesReady();

    ProfilerData *const data = loader.data();
    if (!data)
        return nullptr;
    data->setDebugFileSet(debugFiles);
    return data;
}
