/*
 * Interprets a PMU table entry by looking its members up by name on each call, so nothing is
 * cached and the kind of an entry follows from which members it has. The base class decides that
 * kind, then copies the members into a counter or metric object whose overrides give the name and
 * category. The extractors take a counter and turn its parsed codes into one number: the x86 one
 * packs further members around the first code, the generic one returns that code as it is. Numeric
 * members are parsed from their text, and one that is absent or malformed falls back to a default
 * instead of reporting an error.
 */
#include "profiler/metrics/pmuevent.h"

#include "profiler/metrics/pmueventcodeextractor.h"

namespace {

// A member's text with C's base prefixes: "0x" hexadecimal, a leading zero
// octal, else decimal.
bool parseUnsigned(const QString &text, quint64 *value, int base = 0)
{
    bool ok = false;
    // Base 0 lets Qt choose by prefix, so "010" is 8; a caller passing 10 reads it as 10 and gets
    // a failure for "0x10". On failure the caller's value stays untouched.
    const quint64 parsed = text.trimmed().toULongLong(&ok, base);
    if (ok)
        *value = parsed;
    return ok;
}

} // namespace

bool PmuEvent::has(const char *member) const
{
    return m_members.contains(QLatin1String(member));
}

QString PmuEvent::text(const char *member) const
{
    const auto it = m_members.constFind(QLatin1String(member));
    return it == m_members.constEnd() ? QString() : it.value().toString();
}

PmuEvent::DataType PmuEvent::getDataType() const
{
    // The order decides mixed entries: one with both EventName and MetricName is a counter, and
    // EventCode outranks MetricExpr when neither name is present.
    if (has("EventName"))
        return Counter;
    if (has("MetricName"))
        return Metric;
    if (has("EventCode"))
        return Counter;
    if (has("MetricExpr") || has("MetricGroup") || has("ScaleUnit"))
        return Metric;
    return Neither;
}

PmuCounter PmuEvent::toCounter() const
{
    // An entry of another kind gives an empty counter, for which isNull() is true.
    return isCounter() ? PmuCounter(m_members) : PmuCounter();
}

PmuMetric PmuEvent::toMetric() const
{
    return isMetric() ? PmuMetric(m_members) : PmuMetric();
}

QString PmuEvent::getName() const
{
    switch (getDataType()) {
    case Metric:
        // The converted object's override reads its member directly, so this does not come back
        // here.
        return toMetric().getName();
    case Counter:
        return toCounter().getName();
    case Neither:
        break;
    }
    return text("ArchStdEvent");
}

QString PmuEvent::getCategory() const
{
    switch (getDataType()) {
    case Metric:
        return toMetric().getCategory();
    case Counter:
        return toCounter().getCategory();
    case Neither:
        break;
    }
    return QString();
}

QString PmuEvent::getDescription() const
{
    if (has("PublicDescription"))
        return text("PublicDescription");
    return getBriefDescription();
}

QString PmuEvent::getBriefDescription() const
{
    return text("BriefDescription");
}

QString PmuCounter::getName() const
{
    return text("EventName");
}

QString PmuCounter::getCategory() const
{
    if (has("Category"))
        return text("Category");
    return text("Strix/Category");
}

qint32 PmuCounter::getPerfEventType() const
{
    bool ok = false;
    const qint32 type = text("PerfEventType").trimmed().toInt(&ok, 0);
    return ok ? type : 4;
}

QList<quint64> PmuCounter::getCodes() const
{
    QList<quint64> codes;
    if (!has("EventCode"))
        return codes;
    // "0xB7, 0xBB" gives 183 and 187, as each part is trimmed. Since bad parts are dropped, an
    // index in the result need not match the position in the text.
    const QStringList parts = text("EventCode").split(QLatin1Char(','));
    for (const QString &part : parts) {
        quint64 code = 0;
        if (parseUnsigned(part, &code))
            codes.append(code);
    }
    return codes;
}

quint64 PmuCounter::getMSRValue() const
{
    quint64 value = 0;
    // 0 can mean absent, malformed or a real zero; isUsingMachineSpecificRegisters() tells
    // presence apart.
    return parseUnsigned(text("MSRValue"), &value) ? value : 0;
}

bool PmuCounter::isProcessorEventBasedSamplingOnly() const
{
    quint64 value = 0;
    return has("PEBS") && parseUnsigned(text("PEBS"), &value, 10) && value == 2;
}

bool PmuCounter::isUsingMachineSpecificRegisters() const
{
    return has("MSRIndex") || has("MSRValue");
}

bool PmuCounter::isTakenAlone() const
{
    quint64 value = 0;
    return has("TakenAlone") && parseUnsigned(text("TakenAlone"), &value, 10) && value == 1;
}

QString PmuMetric::getName() const
{
    return text("MetricName");
}

QString PmuMetric::getCategory() const
{
    if (has("MetricGroup"))
        return text("MetricGroup");
    return text("Strix/MetricGroup");
}

std::unique_ptr<PmuEventCodeExtractor> PmuEventCodeExtractor::createEventCodeExtractorForArch(int arch)
{
    switch (arch) {
    case PmuEvent::X86:
        return std::make_unique<X86PmuEventCodeExtractor>();
    case PmuEvent::None:
    case PmuEvent::Arm64:
    case PmuEvent::PowerPC:
        return std::make_unique<GenericPmuEventCodeExtractor>();
    default:
        // A number outside the enum gives null, so callers must check the result.
        return nullptr;
    }
}

namespace {

// A member of the event-select word; absent or no number gives 0.
quint64 field(const PmuCounter &counter, const QString &member, int base)
{
    quint64 value = 0;
    const QVariantMap members = counter.members();
    const auto it = members.constFind(member);
    if (it == members.constEnd() || !parseUnsigned(it.value().toString(), &value, base))
        return 0;
    return value;
}

} // namespace

quint64 X86PmuEventCodeExtractor::extractEventCode(PmuCounter counter) const
{
    const QList<quint64> codes = counter.getCodes();
    if (codes.isEmpty())
        return 0;
    // For other event types the first code is returned whole, without the masking to eight bits
    // below.
    if (counter.getPerfEventType() != 4)
        return codes.first();
    const QVariantMap members = counter.members();
    const QString umask = members.contains(QStringLiteral("UMask")) ? QStringLiteral("UMask")
                                                                     : QStringLiteral("Umask");
    // Each field is masked before shifting so that an oversized value cannot spill into its
    // neighbours. EventCode 0xC4, UMask 0x20, Invert 1 and CounterMask 1 give 0xC4 | 0x2000 |
    // 0x800000 | 0x1000000 = 0x18020C4.
    quint64 word = codes.first() & 0xff;
    word |= (field(counter, umask, 0) & 0xff) << 8;
    word |= (field(counter, QStringLiteral("EdgeDetect"), 10) & 1) << 18;
    word |= (field(counter, QStringLiteral("AnyThread"), 10) & 1) << 21;
    word |= (field(counter, QStringLiteral("Invert"), 10) & 1) << 23;
    word |= (field(counter, QStringLiteral("CounterMask"), 10) & 0xff) << 24;
    return word;
}

quint64 GenericPmuEventCodeExtractor::extractEventCode(PmuCounter counter) const
{
    // An event without codes has no word; 0 as for a raw x86 one.
    const QList<quint64> codes = counter.getCodes();
    return codes.isEmpty() ? 0 : codes.first();
}
