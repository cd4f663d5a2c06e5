/*
 * Builds, merges, stores and prints the tree of hits and stalls of a GPU kernel profile. Samples
 * enter through addProgramNode, addKernelHit and addLineHit, which find or create a child through
 * childFor; hits and stalls then climb the parent links until a parent is missing or is not a GPU
 * node. Trees from several runs are joined node by node through extraMergePSVModelItem. The XML
 * attributes written by writeExtraXml are the ones readXmlStreamAttributes takes back, so the two
 * must change together.
 */
#include "profiler/samples/gpuprofilepsvmodelitem.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "common/utils/decimaltext.h"
#include "profiler/samples/baselumpsvmodelitem.h"

#include <QVector>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Indexed by the value of Special, so the order must follow the enumeration. The entry for None
// only holds its place: both conversions deal with None before they look here.
const char *const specialTexts[] = {"", "program", "cuda", "insignificant", "special-count"};

// Throws a pointer, so a handler has to catch Exception * and a catch by reference does not match.
// Being noreturn, it lets getNestedStruct end without a return value.
[[noreturn]] void throwDeprecated(const char *signature)
{
    throw new Exception(21011, QStringLiteral("Use of deprecated SaxHandler method %1")
                                   .arg(QLatin1String(signature)));
}

// Shared by the XML and the debug text. Large counts turn to exponent form and lose digits:
// 1234567 becomes 1.23457e+06, which reads back as 1234570.
QString countText(double count)
{
    return QString::number(count, 'g', 6);
}

} // namespace

const QString GpuProfilePSVModelItem::XML_PROCESS_HITS = QStringLiteral("process-hits");
const QString GpuProfilePSVModelItem::XML_KERNEL_HITS = QStringLiteral("kernel-hits");
const QString GpuProfilePSVModelItem::XML_SPECIAL = QStringLiteral("special");

GpuProfilePSVModelItem::GpuProfilePSVModelItem() = default;

GpuProfilePSVModelItem::GpuProfilePSVModelItem(const Position &position, Special special,
                                               quint64 processHits, quint64 kernelHits,
                                               const StallReasonCounts &stalls)
    : PSVModelItem(position)
    , m_stalls(stalls)
    , m_processHits(processHits)
    , m_kernelHits(kernelHits)
    , m_special(special)
{
}

GpuProfilePSVModelItem::GpuProfilePSVModelItem(GpuProfilePSVModelItem *parent,
                                               const Position &position, Special special)
    : PSVModelItem(parent, position)
    , m_processHits(parent ? parent->m_processHits : 0)
    , m_kernelHits(1)
    , m_special(special)
{
}

// Copies this node's own values and leaves the children out; the public copy constructor delegates
// here and then adds them.
GpuProfilePSVModelItem::GpuProfilePSVModelItem(const GpuProfilePSVModelItem &other, Shallow)
    : PSVModelItem(other, Shallow())
    , m_stalls(other.m_stalls)
    , m_processHits(other.m_processHits)
    , m_kernelHits(other.m_kernelHits)
    , m_special(other.m_special)
{
}

GpuProfilePSVModelItem::GpuProfilePSVModelItem(const GpuProfilePSVModelItem &other)
    : GpuProfilePSVModelItem(other, Shallow())
{
    copyChildrenFrom(other);
}

PSVModelItem *GpuProfilePSVModelItem::cloneShallow() const
{
    return new GpuProfilePSVModelItem(*this, Shallow());
}

PSVModelItem *GpuProfilePSVModelItem::clone() const
{
    return new GpuProfilePSVModelItem(*this);
}

PSVModelItem *GpuProfilePSVModelItem::constructChild()
{
    // The new child starts with this node's process hits and one kernel hit, so a caller that
    // fills it from a file has to overwrite both.
    return new GpuProfilePSVModelItem(this, Position(), None);
}

SaxHandler *GpuProfilePSVModelItem::getNestedStruct(const QString &)
{
    throwDeprecated("virtual SaxHandler *GpuProfilePSVModelItem::getNestedStruct(const QString &)");
}

void GpuProfilePSVModelItem::nestedResponse(const QString &, SaxHandler *)
{
    throwDeprecated(
        "virtual void GpuProfilePSVModelItem::nestedResponse(const QString &, SaxHandler *)");
}

void GpuProfilePSVModelItem::readAttributes(const QString &, const QXmlStreamAttributes &)
{
    throwDeprecated("virtual void GpuProfilePSVModelItem::readAttributes(const QString &, const "
                    "QXmlStreamAttributes &)");
}

void GpuProfilePSVModelItem::readParam(const QString &, const QString &)
{
    throwDeprecated(
        "virtual void GpuProfilePSVModelItem::readParam(const QString &, const QString &)");
}

void GpuProfilePSVModelItem::readListItem(const QString &, const QString &)
{
    throwDeprecated(
        "virtual void GpuProfilePSVModelItem::readListItem(const QString &, const QString &)");
}

// Takes an int so that a value outside the enumeration gets a text instead of an index past the
// table. None gives a null string.
QString GpuProfilePSVModelItem::specialToString(int special)
{
    if (special == None)
        return QString();
    if (special < 0 || special > SpecialCount)
        return QStringLiteral("[unknown special: %1").arg(special);
    return QString::fromLatin1(specialTexts[special]);
}

GpuProfilePSVModelItem::Special GpuProfilePSVModelItem::specialFromString(const QString &text)
{
    if (text.isEmpty())
        return None;
    // Stops before SpecialCount, so the text "special-count" reads as None, just as unrecognised
    // text does.
    for (int kind = Program; kind < SpecialCount; ++kind) {
        if (text == QLatin1String(specialTexts[kind]))
            return Special(kind);
    }
    return None;
}

GpuProfilePSVModelItem *GpuProfilePSVModelItem::parentGpuProfileModelItem() const
{
    PSVModelItem *p = parent();
    // A null result ends the upward walks, so hits and stalls do not pass a plain ancestor. The
    // plain check also spares the dynamic_cast there.
    if (!p || p->isPlainPSVModelItem())
        return nullptr;
    return dynamic_cast<GpuProfilePSVModelItem *>(p);
}

const GpuProfilePSVModelItem *GpuProfilePSVModelItem::findChildGpuModelItem(
    const Position &position, Special special) const
{
    const int count = childCount();
    for (int i = 0; i < count; ++i) {
        // The static_cast relies on the children all being GPU nodes; constructChild and childFor
        // create no other type.
        const auto *child = static_cast<const GpuProfilePSVModelItem *>(childAt(i));
        if (child->m_special == special && positionFieldsEqual(child->position(), position))
            return child;
    }
    return nullptr;
}

GpuProfilePSVModelItem *GpuProfilePSVModelItem::findChildGpuModelItem(const Position &position,
                                                                      Special special)
{
    // The cast to const selects the const overload; without it this method would call itself
    // forever.
    return const_cast<GpuProfilePSVModelItem *>(
        static_cast<const GpuProfilePSVModelItem *>(this)->findChildGpuModelItem(position,
                                                                                 special));
}

GpuProfilePSVModelItem *GpuProfilePSVModelItem::childFor(const Position &position,
                                                         Special special, bool countHit)
{
    // The look-up goes by position alone, unlike findChildGpuModelItem, so an existing child keeps
    // the kind it was created with. A match that is not a GPU node fails the cast and a new child
    // is made.
    if (auto *found = dynamic_cast<GpuProfilePSVModelItem *>(findChild(position))) {
        if (countHit)
            ++found->m_kernelHits;
        return found;
    }
    return new GpuProfilePSVModelItem(this, position, special);
}

GpuProfilePSVModelItem *GpuProfilePSVModelItem::addProgramNode(const Position &position)
{
    return childFor(position, Program, false);
}

GpuProfilePSVModelItem *GpuProfilePSVModelItem::addKernelHit(const Position &position)
{
    // Runs before childFor, because a new child copies its parent's process hits. With this node
    // at <0, 0>, the loop makes it <1, 1> and the new kernel then starts at <1, 1>. Process hits
    // are only raised from zero to one, so repeated hits in a tree still count one process.
    for (GpuProfilePSVModelItem *node = this; node; node = node->parentGpuProfileModelItem()) {
        if (node->m_processHits == 0)
            node->m_processHits = 1;
        ++node->m_kernelHits;
    }
    return childFor(position, Cuda, true);
}

GpuProfilePSVModelItem *GpuProfilePSVModelItem::addLineHit(const Position &position,
                                                           const StallReasonCounts &stalls)
{
    GpuProfilePSVModelItem *child = childFor(position, None, true);
    // Starts at the line itself, so the line and its ancestors gain the same stalls. Kernel hits
    // do not climb here: only the line's own count has changed.
    for (GpuProfilePSVModelItem *node = child; node; node = node->parentGpuProfileModelItem())
        node->m_stalls += stalls;
    return child;
}

// Changes stalls only, starting with this node; the hit counts stay as they are.
void GpuProfilePSVModelItem::addStallsUpwards(GpuProfilerStallReason::Enum reason, double count)
{
    for (GpuProfilePSVModelItem *node = this; node; node = node->parentGpuProfileModelItem())
        node->m_stalls.inc(reason, count);
}

void GpuProfilePSVModelItem::addDroppedSampleStalls(double count)
{
    addStallsUpwards(GpuProfilerStallReason::dropped, count);
}

void GpuProfilePSVModelItem::addUnknownStalls(double count)
{
    addStallsUpwards(GpuProfilerStallReason::unknown, count);
}

void GpuProfilePSVModelItem::mergeGpuProfilePSVModelItemData(const GpuProfilePSVModelItem &other)
{
    // Process hits add up here, unlike in addKernelHit: merging <1, 5> into <1, 3> gives <2, 8>.
    m_processHits += other.m_processHits;
    m_kernelHits += other.m_kernelHits;
    m_stalls += other.m_stalls;
}

void GpuProfilePSVModelItem::extraMergePSVModelItem(const PSVModelItem &other, void *)
{
    // The generic merge walks both trees without recursion and calls this
    // for every pair of matched nodes, the two roots included.
    if (const auto *gpu = dynamic_cast<const GpuProfilePSVModelItem *>(&other))
        mergeGpuProfilePSVModelItemData(*gpu);
}

void GpuProfilePSVModelItem::mergePSVModelItem(const PSVModelItem &other, void *context)
{
    // Hit counts and stalls are not added here, since extraMergePSVModelItem already does so for
    // the roots; adding them again would count the roots twice.
    PSVModelItem::mergePSVModelItem(other, context);
}

void GpuProfilePSVModelItem::readXmlStreamAttributes(const QXmlStreamAttributes &attributes)
{
    PSVModelItem::readXmlStreamAttributes(attributes);
    // Cleared before the early return, so that stalls from an earlier read do not survive in a
    // node without hit counts.
    m_stalls.clear();
    if (!attributes.hasAttribute(XML_PROCESS_HITS) || !attributes.hasAttribute(XML_KERNEL_HITS)) {
        m_processHits = 0;
        m_kernelHits = 0;
        return;
    }
    m_processHits = decimaltext::toULongLong(attributes.value(XML_PROCESS_HITS));
    m_kernelHits = decimaltext::toULongLong(attributes.value(XML_KERNEL_HITS));
    m_special = attributes.hasAttribute(XML_SPECIAL)
        ? specialFromString(attributes.value(XML_SPECIAL).toString())
        : None;
    // Begins at unknown, which is -1, and leaves out invalid_last. A reason without an attribute
    // gets no entry, and text that is not a number counts as 0.
    for (int reason = GpuProfilerStallReason::unknown; reason < GpuProfilerStallReason::invalid_last;
         ++reason) {
        const auto r = GpuProfilerStallReason::Enum(reason);
        const QString name = GpuProfilerStallReason::toXmlString(r);
        if (attributes.hasAttribute(name))
            m_stalls.set(r, attributes.value(name).toDouble());
    }
}

bool GpuProfilePSVModelItem::readXml(QXmlStreamReader &reader, QString *errorText)
{
    return PSVModelItem::readXml(reader, errorText);
}

bool GpuProfilePSVModelItem::readExtraXml(QXmlStreamReader &reader, QString *errorText)
{
    // Copied before the reader moves on, because the name it returns is valid only for the current
    // element.
    const QString name = reader.name().toString();
    if (Response::readNextEndElement(reader))
        return true;
    if (errorText)
        *errorText = tr("failed to read %1 end element").arg(name);
    return false;
}

void GpuProfilePSVModelItem::writeExtraXml(QXmlStreamWriter &writer) const
{
    // Both counts are written even when zero: if either were missing, the reader would ignore the
    // kind and the stalls.
    writer.writeAttribute(XML_PROCESS_HITS, QString::number(m_processHits));
    writer.writeAttribute(XML_KERNEL_HITS, QString::number(m_kernelHits));
    if (m_special != None)
        writer.writeAttribute(XML_SPECIAL, specialToString(m_special));
    for (auto it = m_stalls.constBegin(); it != m_stalls.constEnd(); ++it)
        writer.writeAttribute(GpuProfilerStallReason::toXmlString(it.key()), countText(it.value()));
}

QString GpuProfilePSVModelItem::toDebugString(ShowStalls show, int indent) const
{
    QString text;
    QVector<std::pair<const PSVModelItem *, int>> pending;
    pending.append({this, indent});
    // An explicit stack replaces recursion, so a deep tree cannot exhaust the call stack. A node
    // that is not a GPU node is dropped together with everything below it.
    while (!pending.isEmpty()) {
        const auto [item, level] = pending.takeLast();
        const auto *node = dynamic_cast<const GpuProfilePSVModelItem *>(item);
        if (!node)
            continue;
        text += QStringLiteral("  ").repeated(level) + QStringLiteral("|-  ");
        const Position &p = node->position();
        if (!p.function.isEmpty() || !p.file.isEmpty())
            text += p.displayName();
        text += QStringLiteral("  <%1, %2>").arg(node->m_processHits).arg(node->m_kernelHits);
        text += QStringLiteral("  {");
        // With a single mem_dep stall count of 2.5 this part reads {4=2.5}=2.5, or {}=2.5 when
        // only the total is wanted.
        if (show == ShowStalls::ShowEachStall) {
            QStringList entries;
            for (auto it = node->m_stalls.constBegin(); it != node->m_stalls.constEnd(); ++it)
                entries.append(QString::number(int(it.key())) + QLatin1Char('=')
                               + countText(it.value()));
            text += entries.join(QStringLiteral(", "));
        }
        text += QStringLiteral("}=") + countText(node->m_stalls.sum());
        if (node->m_special != None)
            text += QStringLiteral("  special=") + specialToString(node->m_special);
        text += QLatin1Char('\n');
        // Pushed last to first, because takeLast pops the newest entry: the first child and its
        // whole subtree are printed before the second child.
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.append({node->childAt(i), level + 1});
    }
    return text;
}
