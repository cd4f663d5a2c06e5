/*
 * Builds, writes and reads a tree of allocation sites with the heap blocks listed at each. Text
 * goes first to PointerListReader, which reads it in one pass; when that declines, the document
 * route ends in readData and the recursive readSite. Each site owns its children through
 * m_children, while m_firstChildAt holds plain pointers to them for lookup by position. Both
 * reading routes must give the same tree, so a change to readSite needs its match in the reader.
 */
#include "pointerlistresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/values/nestinglimit.h"
#include "debugger/values/pointerlistreader.h"
#include "debugger/values/numbertext.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

const QString RANK_ELEMENT = QStringLiteral("rank");
const QString SITE_ELEMENT = QStringLiteral("site");
const QString INCOMPLETE_ATTRIBUTE = QStringLiteral("incomplete");
const QString POSITION_ELEMENT = QStringLiteral("position");
const QString SIZE_ELEMENT = QStringLiteral("size");
const QString COUNT_ELEMENT = QStringLiteral("count");
const QString POINTERS_ELEMENT = QStringLiteral("pointers");
// Used for writing alone: readSite takes any child of the pointers element as a block.
const QString POINTER_ELEMENT = QStringLiteral("pointer");
const QString ADDRESS_ELEMENT = QStringLiteral("address");
const QString MEMKIND_ELEMENT = QStringLiteral("memkind");

using Site = PointerListResponse::Site;

// A number with C's prefixes: 0x hexadecimal, a leading 0 octal.
bool toAddress(const QString &text, quint64 *value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.at(0) < QLatin1Char('0') || trimmed.at(0) > QLatin1Char('9'))
        return false;
    bool ok = false;
    // Base 0 lets the prefix choose: "0x1f" gives 31, "017" gives 15, and "08" fails because 8 is
    // no octal digit.
    const quint64 v = trimmed.toULongLong(&ok, 0);
    if (ok)
        *value = v;
    return ok;
}

void writeSite(QXmlStreamWriter &writer, const Site &site)
{
    writer.writeStartElement(SITE_ELEMENT);
    if (site.incomplete)
        writer.writeAttribute(INCOMPLETE_ATTRIBUTE, YES);
    if (!site.position.isEmpty())
        writer.writeTextElement(POSITION_ELEMENT, site.position);
    writer.writeTextElement(SIZE_ELEMENT, QString::number(site.size));
    writer.writeTextElement(COUNT_ELEMENT, QString::number(site.count));
    for (const auto &child : site.children())
        writeSite(writer, *child);
    if (!site.pointers.isEmpty()) {
        writer.writeStartElement(POINTERS_ELEMENT);
        for (const PointerListResponse::Pointer &pointer : site.pointers) {
            writer.writeStartElement(POINTER_ELEMENT);
            // The prefix is needed on the way back: toAddress would read a bare "10" as ten, not
            // sixteen.
            writer.writeTextElement(ADDRESS_ELEMENT,
                                    QLatin1String("0x") + QString::number(pointer.address, 16));
            writer.writeTextElement(SIZE_ELEMENT, QString::number(pointer.size));
            writer.writeTextElement(MEMKIND_ELEMENT, pointer.memkind);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

Site &Site::findOrAddChild(const QString &name)
{
    if (Site *found = m_firstChildAt.value(name))
        return *found;
    Site &child = appendChild();
    child.position = name;
    m_firstChildAt.insert(name, &child);
    return child;
}

// Does not enter the child in m_firstChildAt; the caller does so once the position is known. Sites
// are held by unique_ptr, so a growing vector moves only the owners, and pointers to earlier
// children stay valid.
Site &Site::appendChild()
{
    m_children.emplace_back(new Site);
    return *m_children.back();
}

void Site::addPointer(quint64 address, quint64 blockSize, const QString &memkind, bool countIt)
{
    // A block is listed whether counted or not, and no parent's totals change: counted blocks of
    // 16 and 32 bytes give size 48 and count 2, and an uncounted third leaves both.
    if (countIt) {
        size += blockSize;
        ++count;
    }
    pointers.append(Pointer {address, blockSize, memkind});
}

PointerListResponse::PointerListResponse(int rank)
    : Response(POINTERLIST)
    , m_rank(rank)
{
}

PointerListResponse::~PointerListResponse() = default;

Site &PointerListResponse::findOrAddSite(Site *parent, const QString &name)
{
    return (parent ? parent : &m_root)->findOrAddChild(name);
}

bool PointerListResponse::fromString(const QString &text)
{
    PointerListReader reader(text);
    if (reader.read()) {
        reader.apply(*this);
        return true;
    }
    return Response::fromString(text);
}

void PointerListResponse::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(RANK_ELEMENT, QString::number(m_rank));
    writeSite(writer, m_root);
}

bool PointerListResponse::readData(const QDomElement &element)
{
    if (element.tagName() != RESPONSE || element.attribute(NAME) != POINTERLIST)
        return false;
    const QDomElement rank = element.firstChildElement(RANK_ELEMENT);
    // A missing rank keeps the one held before; one that is present must be a decimal number.
    if (!rank.isNull()) {
        bool ok = false;
        const int value = rank.text().toInt(&ok, 10);
        if (!ok)
            return false;
        m_rank = value;
    }
    const QDomElement site = element.firstChildElement(SITE_ELEMENT);
    if (site.isNull())
        return false;
    QString error;
    // The error text is filled for excessive nesting alone; a bad number or an incomplete block
    // fails without a warning from here.
    if (!readSite(site, m_root, 1, &error)) {
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

bool PointerListResponse::readSite(const QDomElement &element, Site &site, int level,
                                   QString *error)
{
    // The root is level 1, so a site at exactly maxTreeNesting is still read. The check bounds the
    // recursion.
    if (level > maxTreeNesting) {
        *error = QStringLiteral("Allocation sites nested more than %1 levels deep")
                     .arg(maxTreeNesting);
        return false;
    }
    // An absent attribute, position, size or count leaves its field as it stands, which shows when
    // the answer already holds a tree.
    if (element.hasAttribute(INCOMPLETE_ATTRIBUTE))
        site.incomplete = element.attribute(INCOMPLETE_ATTRIBUTE) == YES;
    const QDomElement position = element.firstChildElement(POSITION_ELEMENT);
    if (!position.isNull())
        site.position = position.text();
    const QDomElement size = element.firstChildElement(SIZE_ELEMENT);
    if (!size.isNull() && !numbertext::toUInt64(size.text(), &site.size))
        return false;
    const QDomElement count = element.firstChildElement(COUNT_ELEMENT);
    if (!count.isNull() && !numbertext::toUInt64(count.text(), &site.count))
        return false;
    const QDomElement pointers = element.firstChildElement(POINTERS_ELEMENT);
    // Without a pointers element this starts from a null element, whose first child is null too,
    // so the loop does not run.
    for (QDomElement block = pointers.firstChildElement(); !block.isNull();
         block = block.nextSiblingElement()) {
        const QDomElement address = block.firstChildElement(ADDRESS_ELEMENT);
        const QDomElement blockSize = block.firstChildElement(SIZE_ELEMENT);
        const QDomElement memkind = block.firstChildElement(MEMKIND_ELEMENT);
        PointerListResponse::Pointer pointer;
        if (address.isNull() || blockSize.isNull() || memkind.isNull()
            || !toAddress(address.text(), &pointer.address)
            || !numbertext::toUInt64(blockSize.text(), &pointer.size))
            return false;
        pointer.memkind = memkind.text();
        site.pointers.append(pointer);
    }
    for (QDomElement child = element.firstChildElement(SITE_ELEMENT); !child.isNull();
         child = child.nextSiblingElement(SITE_ELEMENT)) {
        // The child joins the tree before it is read, so a failure further down leaves it in
        // place. Its lookup entry has to wait until readSite has filled in the position.
        Site &childSite = site.appendChild();
        if (!readSite(child, childSite, level + 1, error))
            return false;
        // Later children of an equal position stay behind the first.
        if (!site.m_firstChildAt.contains(childSite.position))
            site.m_firstChildAt.insert(childSite.position, &childSite);
    }
    return true;
}
