// Reading the PMU event tables: mapping files, event files and the arm64
// standard events.
//
//   mapfile.csv := line*   line := family-model-regex "," version "," model-dir ["," ...]
//   (no quoting; "#" lines and a "Family-model" header are comments; a
//   line of more than 4096 bytes is passed over)
//   event file  := JSON array of objects, possibly without commas between
//                  entries or members and with "//" comment lines
#include "profiler/metrics/pmuevent.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Event files of real CPUs stay below a few megabytes; a larger one is not
// an event table and is not read into memory.
constexpr qint64 kMaxEventFileSize = 32 * 1024 * 1024;

// Rows of real mapping files stay below a hundred bytes. Each row is
// compiled as a regular expression: a longer line is no row, and is passed
// over rather than read whole and compiled.
constexpr int kMaxCsvLineLength = 4096;

// A mapping-file line as 8-bit text, up to its end or a zero byte.
QString csvLine(const QByteArray &raw)
{
    const int zero = raw.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? raw : raw.left(zero));
}

int withoutLineEnd(const QByteArray &raw)
{
    int size = raw.size();
    while (size > 0 && (raw.at(size - 1) == '\n' || raw.at(size - 1) == '\r'))
        --size;
    return size;
}

// The next line of the mapping file of up to kMaxCsvLineLength bytes
// besides its line end; a longer one is skipped to its end with a line in
// the log. False at the end of the file.
bool nextCsvLine(QFile &file, int *lineNumber, QByteArray *line)
{
    while (!file.atEnd()) {
        ++*lineNumber;
        // Room for the longest line taken and its line end, and a byte more.
        *line = file.readLine(kMaxCsvLineLength + 4);
        const bool whole = line->endsWith('\n') || file.atEnd();
        if (whole && withoutLineEnd(*line) <= kMaxCsvLineLength)
            return true;
        while (!line->endsWith('\n') && !file.atEnd())
            *line = file.readLine(1 << 16);
        qWarning("Skipping line %d of %s: longer than %d bytes", *lineNumber,
                 qUtf8Printable(QFileInfo(file.fileName()).absoluteFilePath()), kMaxCsvLineLength);
    }
    return false;
}

// Compiled row expressions, anchored; one per distinct text, so that a
// mapping file read again for another CPU id compiles nothing.
const QRegularExpression &rowExpression(const QString &text)
{
    // Per thread, as factories may be used on several; bounded, since a
    // damaged mapping file can hold any number of distinct rows.
    static thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.find(text);
    if (it == cache.end()) {
        if (cache.size() >= 4096)
            cache.clear();
        QRegularExpression expression(QRegularExpression::anchoredPattern(text));
        expression.optimize();
        it = cache.insert(text, expression);
    }
    return it.value();
}

bool matchesInFull(const QRegularExpression &expression, const QString &id)
{
    return expression.isValid() && expression.match(id).hasMatch();
}

QString stripLineEnd(QString text)
{
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

QString archDirName(PmuEvent::Arch arch)
{
    switch (arch) {
    case PmuEvent::X86:
        return QStringLiteral("x86");
    case PmuEvent::Arm64:
        return QStringLiteral("arm64");
    case PmuEvent::PowerPC:
        return QStringLiteral("powerpc");
    case PmuEvent::None:
        break;
    }
    return QString();
}

PmuEvent::Arch archOfDirName(const QString &name)
{
    if (name == QLatin1String("x86"))
        return PmuEvent::X86;
    if (name == QLatin1String("powerpc"))
        return PmuEvent::PowerPC;
    if (name == QLatin1String("arm64"))
        return PmuEvent::Arm64;
    return PmuEvent::None;
}

} // namespace

QString monkeyPatchCsv(QString line)
{
    return line.replace(QLatin1String("[[:xdigit:]]"), QLatin1String("[0-9a-fA-F]"));
}

QStringList listFamilyModelsInCsv(const QString &csvPath)
{
    QStringList expressions;
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Unable to open %s", qUtf8Printable(QFileInfo(csvPath).absoluteFilePath()));
        return expressions;
    }
    int lineNumber = 0;
    QByteArray raw;
    while (nextCsvLine(file, &lineNumber, &raw)) {
        const QString line = monkeyPatchCsv(csvLine(raw)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString first = line.section(QLatin1Char(','), 0, 0);
        if (!first.isEmpty() && first != QLatin1String("Family-model"))
            expressions.append(first);
    }
    return expressions;
}

QStringList listFamilyModelsInEventsDir(const QDir &treeDir, PmuEvent::Arch arch)
{
    QStringList expressions;
    const QString wanted = archDirName(arch);
    const QFileInfoList dirs = treeDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &dir : dirs) {
        if (arch != PmuEvent::None && dir.fileName() != wanted)
            continue;
        const QString csv = dir.absoluteFilePath() + QLatin1String("/mapfile.csv");
        if (QFileInfo::exists(csv))
            expressions += listFamilyModelsInCsv(csv);
    }
    return expressions;
}

QString mapFamilyModelToDirInCsv(const QString &cpuId, const QString &csvPath)
{
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Unable to open %s", qUtf8Printable(QFileInfo(csvPath).absoluteFilePath()));
        return QString();
    }
    const QString prefixed = QLatin1String("0x") + cpuId;
    const QString ids[] = {cpuId, prefixed, cpuId.left(qMax(0, cpuId.size() - 2)),
                           prefixed.left(prefixed.size() - 2)};
    int lineNumber = 0;
    QByteArray raw;
    while (nextCsvLine(file, &lineNumber, &raw)) {
        const QStringList columns = monkeyPatchCsv(csvLine(raw)).split(QLatin1Char(','));
        const QRegularExpression &expression = rowExpression(columns.first());
        bool matched = false;
        for (const QString &id : ids)
            matched = matched || matchesInFull(expression, id);
        // A row without a directory column names no tables: passed over.
        if (matched && columns.size() >= 3)
            return stripLineEnd(columns.at(2));
    }
    return QString();
}

QString mapFamilyModelToArchAndDirPath(const QString &cpuId, const QDir &treeDir, PmuEvent::Arch *arch)
{
    const QFileInfoList dirs = treeDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &dir : dirs) {
        const QString model
            = mapFamilyModelToDirInCsv(cpuId, dir.absoluteFilePath() + QLatin1String("/mapfile.csv"));
        if (model.isEmpty())
            continue;
        if (arch)
            *arch = archOfDirName(dir.fileName());
        return dir.absoluteFilePath() + QLatin1Char('/') + model;
    }
    if (arch)
        *arch = PmuEvent::None;
    return QString();
}

QByteArray patchJson(const QByteArray &bytes)
{
    // The tables are UTF-8: read as such, so that descriptions with other
    // than ASCII characters come back as they were, not encoded twice.
    const int zero = bytes.indexOf('\0');
    QString text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    text.replace(QLatin1String("}\n"), QLatin1String("},\n"));
    text.replace(QLatin1String("},\n]"), QLatin1String("}\n]"));
    text.replace(QLatin1String("\"\n"), QLatin1String("\",\n"));
    static const QRegularExpression strayComma(QStringLiteral("\",\n(?!\\s+\")"));
    text.replace(strayComma, QStringLiteral("\"\n"));
    text.replace(QLatin1String("{,"), QLatin1String("{"));
    static const QRegularExpression comment(QStringLiteral("^//.*$"),
                                            QRegularExpression::MultilineOption);
    text.replace(comment, QString());
    return text.toUtf8();
}

PmuEvent findPmuEventWithName(const QList<PmuEvent> &events, const QString &name)
{
    for (const PmuEvent &event : events) {
        if (event.getName() == name)
            return event;
    }
    qWarning("Unable to find event with name: %s", qUtf8Printable(name));
    return PmuEvent();
}

PmuEvent::Factory::Factory(const QDir &eventsRootDir)
    : m_root(eventsRootDir)
{
}

QDir PmuEvent::Factory::getEventsRootDirFromInstallation(const QString &installDir)
{
    return QDir(installDir + QLatin1String("/lum/metrics/pmu-events"));
}

QDir PmuEvent::Factory::getEventsRootDirFromMetricsDir(const QString &metricsDir)
{
    return QDir(metricsDir + QLatin1String("/pmu-events"));
}

PmuEvent::Factory PmuEvent::Factory::fromInstall(const QString &installDir)
{
    return Factory(getEventsRootDirFromInstallation(installDir));
}

QStringList PmuEvent::Factory::knownCpuIdExpressions(Arch arch) const
{
    return listFamilyModelsInEventsDir(QDir(m_root.filePath(QStringLiteral("gpl/linux"))), arch)
        + listFamilyModelsInEventsDir(QDir(m_root.filePath(QStringLiteral("extra"))), arch);
}

QString PmuEvent::Factory::findEventsDirectory(const QString &cpuId, Arch *arch) const
{
    const QString path
        = mapFamilyModelToArchAndDirPath(cpuId, QDir(m_root.filePath(QStringLiteral("gpl/linux"))), arch);
    if (!path.isEmpty())
        return path;
    return mapFamilyModelToArchAndDirPath(cpuId, QDir(m_root.filePath(QStringLiteral("extra"))), arch);
}

QString PmuEvent::Factory::getCpuSpecificFilename(const QString &cpuId) const
{
    Arch arch = None;
    const QString dir = findEventsDirectory(cpuId, &arch);
    if (arch != None && QFileInfo::exists(dir))
        return QFileInfo(dir).fileName();
    return QStringLiteral("<unknown>");
}

QString PmuEvent::Factory::getCpuNameFromId(const QString &cpuId) const
{
    static const QHash<QString, QString> arm64Names = {
        {QStringLiteral("0x00000000410fd0b0"), QStringLiteral("cortex-a76")},
        {QStringLiteral("0x00000000410fd0c0"), QStringLiteral("neoverse-n1")},
        {QStringLiteral("0x00000000410fd060"), QStringLiteral("cortex-a65")},
        {QStringLiteral("0x00000000410fd4a0"), QStringLiteral("neoverse-e1")},
        {QStringLiteral("0x00000000410fd490"), QStringLiteral("neoverse-n2")},
        {QStringLiteral("0x00000000410fd4f0"), QStringLiteral("neoverse-v2")},
        {QStringLiteral("0x00000000410fd070"), QStringLiteral("cortex-a57")},
        {QStringLiteral("0x00000000410fd080"), QStringLiteral("cortex-a72")},
    };
    static const QHash<QString, QString> spellings = {
        {QStringLiteral("alderlaken"), QStringLiteral("alderlake-n")},
        {QStringLiteral("broadwellde"), QStringLiteral("broadwell-de")},
        {QStringLiteral("broadwellx"), QStringLiteral("broadwell-x")},
        {QStringLiteral("cascadelakex"), QStringLiteral("cascadelake-x")},
        {QStringLiteral("goldmontplus"), QStringLiteral("goldmont-plus")},
        {QStringLiteral("haswellx"), QStringLiteral("haswell-x")},
        {QStringLiteral("icelakex"), QStringLiteral("icelake-x")},
        {QStringLiteral("nehalemex"), QStringLiteral("nehalem-ex")},
        {QStringLiteral("nehalemep"), QStringLiteral("nehalem-ep")},
        {QStringLiteral("skylakex"), QStringLiteral("skylake-x")},
        {QStringLiteral("snowridgex"), QStringLiteral("snowridge-x")},
        {QStringLiteral("westmereep-dp"), QStringLiteral("westmere-ep-dp")},
        {QStringLiteral("westmereep-sp"), QStringLiteral("westmere-ep-sp")},
        {QStringLiteral("westmereex"), QStringLiteral("westmere-ex")},
        {QStringLiteral("ampereone"), QStringLiteral("ampere-one")},
    };
    QString name = getCpuSpecificFilename(cpuId);
    name = arm64Names.value(cpuId, name);
    return spellings.value(name, name);
}

QList<PmuEvent> PmuEvent::Factory::getEventsFromFile(const QFileInfo &file)
{
    QList<PmuEvent> events;
    const QString path = file.filePath();
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        qWarning("Unable to open %s", qUtf8Printable(path));
        return events;
    }
    if (path.endsWith(QLatin1String("/metricgroups.json")))
        return events;
    if (input.size() > kMaxEventFileSize) {
        qWarning("Event file %s is too large to be an event table", qUtf8Printable(path));
        return events;
    }
    const QByteArray bytes = input.readAll();
    // A file that is JSON as it stands is read as it stands: the fix-ups are
    // for files without separators, and would spoil some correct ones.
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        document = QJsonDocument::fromJson(patchJson(bytes), &error);
        if (error.error != QJsonParseError::NoError) {
            qWarning("Error parsing patched file %s:%d with error: %s", qUtf8Printable(path),
                     error.offset, qUtf8Printable(error.errorString()));
            return events;
        }
    }
    if (!document.isArray())
        return events;
    const QString category = file.fileName().section(QLatin1Char('.'), 0, 0);
    const QJsonArray array = document.array();
    events.reserve(array.size());
    for (const QJsonValue &value : array) {
        QVariantMap members = value.toObject().toVariantMap();
        members.insert(QStringLiteral("Strix/Category"), category);
        events.append(PmuEvent(members));
    }
    return events;
}

QList<PmuEvent> PmuEvent::Factory::archStdPool() const
{
    QList<PmuEvent> pool;
    for (const char *name : {"gpl/linux/arm64/recommended.json", "gpl/linux/arm64/common-and-microarch.json",
                             "gpl/linux/arm64/sbsa.json"})
        pool += getEventsFromFile(QFileInfo(m_root.filePath(QLatin1String(name))));
    return pool;
}

void PmuEvent::Factory::resolveArchStdEvents(QList<PmuEvent> &events, const QList<PmuEvent> &pool)
{
    const QString key = QStringLiteral("ArchStdEvent");
    for (PmuEvent &event : events) {
        const QVariantMap own = event.members();
        const auto name = own.constFind(key);
        if (name == own.constEnd())
            continue;
        QVariantMap merged = findPmuEventWithName(pool, name.value().toString()).members();
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            merged.insert(it.key(), it.value());
        event = PmuEvent(merged);
    }
}

void PmuEvent::Factory::updateArchStdEvents(QList<PmuEvent> &events) const
{
    resolveArchStdEvents(events, archStdPool());
}

QList<PmuEvent> PmuEvent::Factory::getEvents(const QString &cpuId, GeneralisedPerfEvents generalised,
                                             Arch *arch) const
{
    QList<PmuEvent> events;
    if (generalised == IncludeGeneralisedPerfEvents)
        events = getGeneralisedPerfEvents();
    Arch found = None;
    const QString dir = findEventsDirectory(cpuId, &found);
    if (arch)
        *arch = found;
    if (dir.isEmpty())
        return events;
    // The standard pool is read once for all the model's files.
    QList<PmuEvent> pool;
    bool poolRead = false;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        QList<PmuEvent> fileEvents = getEventsFromFile(file);
        const bool needsPool = std::any_of(fileEvents.cbegin(), fileEvents.cend(), [](const PmuEvent &e) {
            return e.members().contains(QStringLiteral("ArchStdEvent"));
        });
        if (needsPool && !poolRead) {
            pool = archStdPool();
            poolRead = true;
        }
        if (needsPool)
            resolveArchStdEvents(fileEvents, pool);
        events += fileEvents;
    }
    return events;
}

QList<PmuEvent> PmuEvent::Factory::getGeneralisedPerfEvents() const
{
    return getEventsFromFile(QFileInfo(m_root.filePath(QStringLiteral("probe/kernel_provided_events.json"))));
}
