/*
 * Builds a report as an XHTML tree and writes it out as text. The constructor makes a full page
 * or, for a null title, only a body. The table and area methods create containers; the print()
 * overloads for events fill them and do nothing while their container is null, so the container
 * must come first. Message rows and leak bars can be written ahead by MarkupWriter as text and
 * kept as one node, which DomWriter copies out unchanged. Both writers must therefore give the
 * same bytes for the same structure. toString() puts in the scripts and styles while writing.
 */
#include "debugger/logbook/ui/htmllog.h"

#include "common/projectfiles/filetypes.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/fileutil.h"
#include "common/utils/htmlutil.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/humanbytes.h"
#include "debugger/logbook/logleaks.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/variableofflinemap.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/tracepointresponse.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QColor>
#include <QPixmap>
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <vector>

// The resources live in the static resources library; naming their
// registrations here makes the linker keep them.
static void initReportResources()
{
    // A static local runs the registration once, however many reports are written. Q_INIT_RESOURCE
    // cannot be used inside a namespace, so this function stands outside the unnamed one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(kiv);
        Q_INIT_RESOURCE(reportlibs);
        return true;
    }();
    Q_UNUSED(registered)
}

// These keys serve both as anchors within a page ("#messages") and as parts of section file names
// ("report-messages.html"), so they must be fit for both.
const QString HtmlLog::MESSAGES = QStringLiteral("messages");
const QString HtmlLog::TRACEPOINTS = QStringLiteral("tracepoints");
const QString HtmlLog::LEAKS = QStringLiteral("leaks");
const QString HtmlLog::OUTPUT = QStringLiteral("output");

namespace {

// The whole PUBLIC clause is packed into the name of the document type. The type then has no
// identifiers of its own, and writeDocumentType() writes just this name after "<!DOCTYPE ".
const QString doctype = QStringLiteral(
    "html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"");
const QString xhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");
// In a comment "--" may not appear: each pair of hyphens is written as two
// of these. A text that holds the entity itself (program output may) is
// marked at its start and has each entity of its own written with a ";"
// after it, so it reads back as it was; an unmarked text is read as
// reports have always been read.
const QString hyphenEntity = QStringLiteral("&hyphen;");
// What a pair of hyphens is replaced by. addDataSection() writes it and getData() looks for
// exactly this, so the two constants must stay in step.
const QString escapedHyphens = QStringLiteral("&hyphen;&hyphen;");
const QString entityEscaped = QStringLiteral("escaped\n");
// Scripts and styles go in unescaped. The CDATA marks let an XML reader accept their "<" and "&",
// and the script comments around the marks hide them from a browser that reads the page as HTML.
const QString cdataStart = QStringLiteral("/* <![CDATA[ */");
const QString cdataEnd = QStringLiteral("/* ]]> */");

// Ties the name of an empty placeholder element to the resource whose text replaces it. The
// constructor picks entries of the array below by index: 0 for the style, 1 to 3 for the scripts
// in the head and 4 for the one in the body. Reordering the array would put texts in the wrong
// elements.
struct Resource
{
    const char *placeholder;
    const char *path;
};

// In the order they are put in.
const Resource resources[] = {
    {"prettify-css-block", ":/kiv/prettify.css"},
    {"prettify-block", ":/kiv/prettify.js"},
    {"prettify-lang-fortran-block", ":/kiv/lang-fortran.js"},
    {"jquery-block", ":/kiv/jquery-3.7.1.min.js"},
    {"offlinelog-block", ":/kiv/offlinelog.js"},
};

// No ">" anywhere: a style element's text is escaped like any text, and a
// browser reading the page as HTML would not unescape it.
const char styleSheet[] =
    "body { font-family: sans-serif; }\n"
    "table { border-collapse: collapse; }\n"
    "td, th { border: 1px solid black; padding: 4px; }\n"
    "td { vertical-align: top; }\n"
    ".diff td { background-color: LightGrey; }\n"
    "table.nested { margin: 5px; }\n"
    "table.nested td, table.nested th { border: 1px dotted grey; padding: 0 2px; }\n"
    "table.nested td { font-family: monospace; }\n"
    "table.nested th { font-size: small; }\n"
    ".navbar { list-style-type: none; margin: 0; padding: 3px; background-color: LightGrey; }\n"
    ".navbar li { display: inline-block; }\n"
    ".navbar a { display: block; min-width: 120px; text-align: center; color: black; "
    "background-color: lavender; text-decoration: none; padding: 2px 10px; }\n"
    ".navbar a:hover, a:active { text-decoration: underline; }\n"
    "#expand-bar a { color: black; text-decoration: none; }\n"
    ".Across { float: left; }\n"
    "div.Pad { float: left; width: 1.4%; }\n"
    "table.LeakTable { width: 50%; float: left; }\n"
    "table.LeakTable td, table.LeakTable th { border: none; }\n"
    "table.LeakTable th { text-align: left; }\n"
    "table.LeakTableLegend { float: left; }\n"
    "table.LeakTableLegend td, table.LeakTableLegend th { border: none; }\n"
    "table.LeakTableLegend th { text-align: left; width: 0; font-weight: normal; }\n"
    "table.LeakTableLegend td div { width: 100%; float: left; }\n"
    "table.backtrace { width: 100%; }\n"
    "table.backtrace td, table.backtrace th { border: 1px solid grey; }\n"
    "table.backtrace td { font-family: monospace; }\n"
    "table.backtrace th { font-size: small; background-color: lightgrey; }\n"
    "div.Tooltip { background-color: #f7fab9; padding: 5px; border: 1px solid black; "
    "position: fixed; z-index: 1; }\n"
    "div.Tooltip p { margin-top: 0; margin-bottom: 0.6em; }\n"
    "div.Tooltip p:last-child { margin-bottom: 0; }\n"
    "a.interactiveLink { cursor: pointer; text-decoration: underline; color: black; }\n"
    "a.interactiveLink:hover { color: blue; }\n"
    "a.interactiveLink:active { color: red; }\n"
    ".unstyled-link { color: black; text-decoration: none; }\n"
    ".text-with-tooltip { font-weight: bold; cursor: help; }\n"
    "p.note { font-size: small; }\n"
    "pre.prettyprint { padding: 0; }\n"
    ".source-preview.prettyprint { display: inline; border: none; }\n"
    "ol.linenums { margin-left: 5px; }\n";

} // namespace

namespace {

// For a single-quoted script string inside an event attribute: a quote or
// a line break in a location's name would otherwise end the string early
// and run the rest as script.
QString scriptString(const QString &text)
{
    // Escapes for the script layer only: "it's" becomes "it\'s". Quotes and angle brackets that
    // matter to the attribute around the script are dealt with afterwards, when the attribute is
    // written.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The backslash must be escaped too, or one at the end of a name would swallow the closing
        // quote.
        case '\\': out += QLatin1String("\\\\"); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        // These two Unicode separators have counted as line ends inside a script string, just like
        // "\n".
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        default: out += c;
        }
    }
    return out;
}

// The colour of class 0, which gathers the locations too small for a bar of their own.
const QString otherColour = QStringLiteral("#878787");

} // namespace

HtmlLog::HtmlLog(QObject *parent, const QString &title, const QString &subtitle, bool leaks)
    : FileOfflineLog(parent)
    , document(doctype)
    , leaks(leaks)
{
    // Null and not merely empty: an empty title still gives a full page. Here root stays null, and
    // the rest of the class takes a null root to mean a section without head, resources or stored
    // data.
    if (title.isNull()) {
        body = document.createElement(QStringLiteral("body"));
        document.appendChild(body);
        return;
    }
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    root = document.createElement(QStringLiteral("html"));
    root.setAttribute(QStringLiteral("xmlns"), xhtmlNamespace);
    root.setAttribute(QStringLiteral("xml:lang"), i18n("en"));
    document.appendChild(root);

    QDomElement head = elem(QStringLiteral("head"));
    root.appendChild(head);
    QDomElement meta = elem(QStringLiteral("meta"));
    meta.setAttribute(QStringLiteral("http-equiv"), QStringLiteral("X-UA-Compatible"));
    meta.setAttribute(QStringLiteral("content"), QStringLiteral("IE=Edge"));
    head.appendChild(meta);
    QDomElement prettifyStyle = elem(QStringLiteral("style"));
    prettifyStyle.setAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    // An empty element stands in for the style text. DomWriter recognises its name and writes the
    // resource instead, so the large texts are not held in the tree.
    prettifyStyle.appendChild(elem(QString::fromLatin1(resources[0].placeholder)));
    head.appendChild(prettifyStyle);
    // Entries 1 to 3 of the resource table, in that order, each in a script element of its own.
    for (int i = 1; i <= 3; ++i) {
        QDomElement s = script();
        s.appendChild(elem(QString::fromLatin1(resources[i].placeholder)));
        head.appendChild(s);
    }
    head.appendChild(elemWithText(QStringLiteral("title"), title));
    QDomElement style = elemWithText(QStringLiteral("style"), stylesheet());
    style.setAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    head.appendChild(style);

    body = elem(QStringLiteral("body"));
    // The highlighting runs once the page is loaded, when the source excerpts further down exist.
    body.setAttribute(QStringLiteral("onload"), QStringLiteral("prettyPrint()"));
    root.appendChild(body);
    body.appendChild(elemWithText(QStringLiteral("h2"), title));
    body.appendChild(elemWithText(QStringLiteral("h3"), subtitle));
    // The report's own script comes after those in the head and so can use what they define.
    QDomElement own = script();
    own.appendChild(elem(QString::fromLatin1(resources[4].placeholder)));
    body.appendChild(own);
}

// Closing happens here, while the object is still an HtmlLog: once the base class's destructor
// runs, virtual calls no longer reach what this class overrides.
HtmlLog::~HtmlLog()
{
    close();
}

void HtmlLog::close()
{
    FileOfflineLog::close();
}

namespace {

// A processing instruction of this target holds markup written ahead as
// text; the writer puts its data in as it is.
const QString markupTarget = QStringLiteral("strix-markup");

// The escaping of save(): quotes in attribute values, line breaks and
// tabs in attribute values as references (a reader would turn them
// into blanks), a carriage return in text as a reference, ">" only
// after "]]".
void writeEscaped(QString &out, const QChar *data, int size, bool quotes, bool blanks,
                  bool returns)
{
    // Start of the stretch not yet copied. Ordinary characters are only passed over, and a whole
    // stretch is appended when something has to be replaced. For "a<b" this copies "a", adds
    // "&lt;" and lets the last flush copy "b".
    int from = 0;
    const auto flush = [&](int to) {
        if (to > from)
            out.append(data + from, to - from);
    };
    for (int i = 0; i < size; ++i) {
        // The characters with a replacement lie below 0x40 ('>' is 0x3e), and surrogates begin at
        // 0xd800, so one range check lets most text through.
        const ushort c = data[i].unicode();
        // The common case first: nothing to do.
        if (c >= 0x40 && c < 0xd800)
            continue;
        const char *replacement = nullptr;
        switch (c) {
        case '<': replacement = "&lt;"; break;
        case '&': replacement = "&amp;"; break;
        case '"': replacement = quotes ? "&quot;" : nullptr; break;
        // XML forbids the sequence "]]>" in text, and this is the only place where ">" has to be
        // escaped. "a>b" stays as it is, while "]]>" becomes "]]&gt;".
        case '>': replacement = i >= 2 && data[i - 1] == QLatin1Char(']')
                                        && data[i - 2] == QLatin1Char(']')
                                    ? "&gt;"
                                    : nullptr;
            break;
        case '\n': replacement = blanks ? "&#xa;" : nullptr; break;
        case '\t': replacement = blanks ? "&#x9;" : nullptr; break;
        case '\r': replacement = blanks || returns ? "&#xd;" : nullptr; break;
        default:
            break;
        }
        if (replacement) {
            flush(i);
            out += QLatin1String(replacement);
            from = i + 1;
            continue;
        }
        if (c >= 0x20 && c < 0xd800)
            continue;
        // A proper surrogate pair is one character: both halves are stepped over and copied with
        // their stretch.
        if (QChar::isHighSurrogate(c) && i + 1 < size && data[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // Only control characters and values from 0xd800 up get this far. Tab, line feed and
        // carriage return may stay; other controls, single surrogates and the two noncharacters at
        // the end of the range are not allowed in XML 1.0.
        const bool allowed = (c >= 0x20 || c == '\n' || c == '\t' || c == '\r')
                             && !QChar::isSurrogate(c) && c != 0xfffe && c != 0xffff;
        if (!allowed) {
            flush(i);
            // One replacement character for each character not allowed, so a NUL in program output
            // cannot make the report unreadable.
            out += QChar(QChar::ReplacementCharacter);
            from = i + 1;
        }
    }
    flush(size);
}

void writeEscaped(QString &out, const QString &text, bool quotes, bool blanks, bool returns)
{
    writeEscaped(out, text.constData(), text.size(), quotes, blanks, returns);
}

// An attribute value as the writer writes it.
QString escapedAttribute(const QString &text)
{
    // Escapes a text once that will go into many attributes; it is then handed to MarkupWriter as
    // an Escaped piece, which is not escaped again.
    QString out;
    writeEscaped(out, text, true, true, false);
    return out;
}

// Writes a document or node as QDomNode::save() with an indent of 0 does,
// byte for byte, but straight into one string: save() goes through a
// QTextStream that asks its codec, character by character, whether the
// character can be written, which made large reports slow. Where save()
// writes what no XML reader accepts (a lone surrogate, the second half of
// a pair as a character reference, control characters), this writes the
// replacement character, so the report stays well-formed.
class DomWriter
{
public:
    // With placeholders, an empty element of a resource's placeholder name
    // is written as that resource's text instead.
    DomWriter(QString &out, const QString *resourceTexts)
        : out(out)
        , resourceTexts(resourceTexts)
    {
    }

    void writeDocument(const QDomDocument &document)
    {
        bool typeWritten = false;
        for (QDomNode n = document.firstChild(); !n.isNull(); n = n.nextSibling()) {
            // The XML declaration has to come first in a document, so the document type waits for
            // the first node that is something else.
            if (!typeWritten
                && !(n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml"))) {
                writeDocumentType(document.doctype());
                typeWritten = true;
            }
            write(n);
        }
    }

    void write(const QDomNode &node)
    {
        switch (node.nodeType()) {
        case QDomNode::ElementNode:
            writeElement(node.toElement());
            break;
        case QDomNode::TextNode:
            // Quotes are escaped only in a text that does not sit in an element. In element
            // content they have no meaning and stay readable.
            writeEscaped(out, node.nodeValue(), !node.parentNode().isElement(), false, true);
            break;
        case QDomNode::CDATASectionNode:
            out += QLatin1String("<![CDATA[");
            // Written as it is, since CDATA knows no escapes.
            out += node.nodeValue();
            out += QLatin1String("]]>");
            break;
        case QDomNode::CommentNode:
            writeComment(node);
            break;
        case QDomNode::EntityReferenceNode:
            // A reference node named "#160" comes out as "&#160;". The no-break spaces are put in
            // this way, because as plain text they would be written as the raw character.
            out += QLatin1Char('&');
            out += node.nodeName();
            out += QLatin1Char(';');
            break;
        case QDomNode::ProcessingInstructionNode:
            // Prepared markup goes out without the "<?" around it and without a line break added,
            // because MarkupWriter::finish() has already put in the one that belongs there.
            if (node.nodeName() == markupTarget) {
                out += node.nodeValue();
                break;
            }
            out += QLatin1String("<?");
            out += node.nodeName();
            out += QLatin1Char(' ');
            out += node.nodeValue();
            out += QLatin1String("?>\n");
            break;
        default:
            // Nothing else is ever put in a report; save() writes the
            // rest the same way.
            for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling())
                write(n);
            break;
        }
    }

private:
    static QString quoted(const QString &value)
    {
        // Single quotes unless the value contains one, in which case double quotes are used.
        const QChar quote = value.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
        return quote + value + quote;
    }

    void writeDocumentType(const QDomDocumentType &type)
    {
        if (type.isNull() || type.name().isEmpty())
            return;
        out += QLatin1String("<!DOCTYPE ");
        out += type.name();
        // The reports' own type has neither identifier, so for them only the name is written.
        if (!type.publicId().isNull()) {
            out += QLatin1String(" PUBLIC ") + quoted(type.publicId());
            if (!type.systemId().isNull())
                out += QLatin1Char(' ') + quoted(type.systemId());
        } else if (!type.systemId().isNull()) {
            out += QLatin1String(" SYSTEM ") + quoted(type.systemId());
        }
        out += QLatin1String(">\n");
    }

    void writeComment(const QDomNode &node)
    {
        const QString value = node.nodeValue();
        out += QLatin1String("<!--");
        // Comments have no escapes either, so a "--" has to be gone from the text already;
        // addDataSection() sees to that.
        out += value;
        // A comment may not end in "--->".
        if (value.endsWith(QLatin1Char('-')))
            out += QLatin1Char(' ');
        out += QLatin1String("-->");
        if (!node.nextSibling().isText())
            out += QLatin1Char('\n');
    }

    // Returns the index of the resource this element stands for, or -1. Only a bare element
    // counts, with no children and no attributes, and only when texts were passed in, so
    // serialised() leaves placeholders as elements.
    int placeholder(const QDomElement &element) const
    {
        if (!resourceTexts || element.hasChildNodes() || element.hasAttributes())
            return -1;
        const QString tag = element.tagName();
        for (int r = 0; r < int(std::size(resources)); ++r) {
            if (tag == QLatin1String(resources[r].placeholder))
                return r;
        }
        return -1;
    }

    // Line breaks go only where they add nothing to a text: a row with one cell becomes "<tr>",
    // "<td>1</td>" and "</tr>" on three lines, while "a", a br element and "b" in a paragraph stay
    // on one. MarkupWriter follows the same rule, so a change here needs the same change there.
    void writeElement(const QDomElement &element)
    {
        const int resource = placeholder(element);
        if (resource >= 0) {
            out += resourceTexts[resource];
        } else {
            const QString tag = element.tagName();
            out += QLatin1Char('<');
            out += tag;
            const QDomNamedNodeMap attributes = element.attributes();
            for (int i = 0, n = attributes.length(); i < n; ++i) {
                const QDomNode attribute = attributes.item(i);
                out += QLatin1Char(' ');
                out += attribute.nodeName();
                out += QLatin1String("=\"");
                writeEscaped(out, attribute.nodeValue(), true, true, false);
                out += QLatin1Char('"');
            }
            const QDomNode first = element.firstChild();
            // An element without children is closed at once, as in "<br/>". One that holds an
            // empty text node does have a child and gets a separate end tag.
            if (first.isNull()) {
                out += QLatin1String("/>");
            } else {
                out += QLatin1Char('>');
                // A break in front of a text would become part of that text.
                if (!first.isText())
                    out += QLatin1Char('\n');
                for (QDomNode n = first; !n.isNull(); n = n.nextSibling())
                    write(n);
                out += QLatin1String("</");
                out += tag;
                out += QLatin1Char('>');
            }
        }
        if (!element.nextSibling().isText())
            out += QLatin1Char('\n');
    }

    QString &out;
    // An array parallel to the resource table and indexed by placeholder(), or null for no
    // replacement. It is borrowed and must outlive the writer.
    const QString *const resourceTexts;
};

// A piece of an attribute value escaped already.
struct Escaped
{
    // Only a reference, so the string must live until the attribute has been written.
    const QString &text;
};

// Writes elements, attributes, text and entity references straight as the
// text DomWriter gives for the nodes they stand for, line breaks included:
// one after a start tag and one after an end tag, each left out where a
// text node follows. For the large repetitive parts of a report, which then
// become one node of markup rather than a node per element and attribute.
class MarkupWriter
{
public:
    explicit MarkupWriter(QString &out)
        : out(out)
    {
    }

    // Leaves the tag open, without its ">", so that attributes can follow. Whatever comes next
    // closes it. Each start() needs its end().
    void start(QLatin1String tag)
    {
        beforeNode();
        out += QLatin1Char('<');
        out += tag;
        // Only the pointer and length are kept for the end tag, so tag names have to be string
        // constants.
        tags.append(tag);
        startOpen = true;
    }

    // Only straight after start(). The value is the pieces one after
    // another: a QString is escaped, a QLatin1String (a constant without
    // characters to escape) and an Escaped piece are written as they are.
    template <typename... Pieces>
    void attribute(QLatin1String name, const Pieces &...pieces)
    {
        // Once text, an entity or another element has followed, the ">" is out and an attribute
        // would land in the content.
        Q_ASSERT(startOpen);
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        (append(pieces), ...);
        out += QLatin1Char('"');
    }

    void text(const QChar *data, int size)
    {
        closeStart();
        // Text takes back the break that closeStart() has just noted. This holds for an empty text
        // too: it gives "<td></td>", as the tree does, where start() and end() alone would give
        // "<td/>".
        breakOwed = false;
        writeEscaped(out, data, size, false, false, true);
    }

    void text(const QString &text) { this->text(text.constData(), text.size()); }

    void entity(QLatin1String name)
    {
        // A reference counts as a node and not as text, so an owed break is written in front of
        // it; none is owed after it.
        beforeNode();
        out += QLatin1Char('&');
        out += name;
        out += QLatin1Char(';');
    }

    // As HtmlLog::nbsp: the runs between blanks as text, each blank a
    // no-break space.
    void nbsp(const QString &text)
    {
        const QChar *const data = text.constData();
        int from = 0;
        // The loop goes one past the end, so the last run is written too. "a b" gives "a",
        // "&#160;" and "b".
        for (int i = 0; i <= text.size(); ++i) {
            if (i < text.size() && data[i] != QLatin1Char(' '))
                continue;
            if (i > from)
                this->text(data + from, i - from);
            if (i < text.size())
                entity(QLatin1String("#160"));
            from = i + 1;
        }
    }

    void end()
    {
        const QLatin1String tag = tags.last();
        tags.removeLast();
        // Nothing was written since start(), so the element is empty and closes itself.
        if (startOpen) {
            out += QLatin1String("/>");
            startOpen = false;
        } else {
            // The break owed by the last child goes in front of the end tag, since an end tag is
            // not text.
            if (breakOwed)
                out += QLatin1Char('\n');
            out += QLatin1String("</");
            out += tag;
            out += QLatin1Char('>');
        }
        // Whether a break follows depends on what comes next, so it is only noted here and written
        // or dropped by the next call.
        breakOwed = true;
    }

    // An element of the document, detached, as DomWriter writes it.
    void node(const QDomElement &node)
    {
        beforeNode();
        // Makes sure that only a break written by this very call is taken back, and not one that
        // was there before.
        const int before = out.size();
        DomWriter(out, nullptr).write(node);
        // Written alone, the element has no text after it and ends in a
        // line break; what follows here decides.
        if (out.size() > before && out.endsWith(QLatin1Char('\n'))) {
            // The break becomes an owed one again, so a text that follows the element will drop
            // it, as DomWriter would.
            out.chop(1);
            breakOwed = true;
        }
    }

    // The line break owed after the last element: none follows that is
    // text.
    void finish()
    {
        // An element still open at this point would leave the markup unbalanced, and with it
        // everything after it in the report.
        Q_ASSERT(tags.isEmpty());
        if (breakOwed)
            out += QLatin1Char('\n');
        breakOwed = false;
    }

private:
    // The three overloads decide by type whether a piece is escaped. Text from outside must arrive
    // as a QString, or as an Escaped piece that has been through escapedAttribute().
    void append(QLatin1String constant) { out += constant; }
    void append(const Escaped &piece) { out += piece.text; }
    void append(const QString &text) { writeEscaped(out, text, true, true, false); }

    void closeStart()
    {
        if (!startOpen)
            return;
        out += QLatin1Char('>');
        startOpen = false;
        // A start tag is followed by a break unless a text comes first; text() clears the flag,
        // beforeNode() acts on it.
        breakOwed = true;
    }

    void beforeNode()
    {
        closeStart();
        if (breakOwed)
            out += QLatin1Char('\n');
        breakOwed = false;
    }

    QString &out;
    // The open elements, innermost last. Up to 16 levels need no heap memory.
    QVarLengthArray<QLatin1String, 16> tags;
    bool startOpen = false;
    // True while a line break is due but it is not yet known whether text follows. Holding it back
    // is what lets this writer match DomWriter, which can look ahead at the next sibling.
    bool breakOwed = false;
};

} // namespace

QString HtmlLog::toString() const
{
    QString texts[std::size(resources)];
    // A section has no placeholders, so it does not load the resources.
    if (!root.isNull()) {
        // Must come before the first read, or the resource paths may not be found in a statically
        // linked program.
        initReportResources();
        for (int r = 0; r < int(std::size(resources)); ++r)
            texts[r] = cdataStart + FileUtil::readAll(QString::fromLatin1(resources[r].path))
                       + cdataEnd;
    }
    // The resources go in as the tree is written: a report of many
    // megabytes is written once, never copied to put them in.
    QString out;
    // Null for a section switches the placeholder search off altogether.
    DomWriter writer(out, root.isNull() ? nullptr : texts);
    writer.writeDocument(document);
    return out;
}

QString HtmlLog::serialised(const QDomNode &node)
{
    // The text for one node and what is below it. As in a whole document, a line break ends it
    // unless a text node follows the node in its tree.
    QString out;
    DomWriter(out, nullptr).write(node);
    return out;
}

void HtmlLog::addDataSection(QString &data)
{
    // The plain way, for text that needs no marker. Text that happens to begin with the marker has
    // to take the other branch, or getData() would mistake it for marked text and strip its start.
    if (!data.contains(hyphenEntity) && !data.startsWith(entityEscaped)) {
        data.replace(QStringLiteral("--"), escapedHyphens);
    } else {
        // Marked form. The text "a--b&hyphen;" is stored after the marker as
        // "a&hyphen;&hyphen;b&hyphen;;": the pair turns into two entities, and the text's own
        // entity gets its extra ";".
        QString out = entityEscaped;
        out.reserve(data.size() + data.size() / 8 + entityEscaped.size());
        const QChar *const text = data.constData();
        const int size = data.size();
        int from = 0;
        for (int i = 0; i < size; ++i) {
            const QChar c = text[i];
            // Length of the piece to be replaced at this place: 2 for a pair of hyphens, the
            // entity's length for an entity, 0 for neither.
            int length = 0;
            if (c == QLatin1Char('-') && i + 1 < size && text[i + 1] == QLatin1Char('-'))
                length = 2;
            else if (c == QLatin1Char('&') && data.midRef(i, hyphenEntity.size()) == hyphenEntity)
                length = hyphenEntity.size();
            if (length == 0)
                continue;
            out.append(text + from, i - from);
            if (length == 2) {
                out += escapedHyphens;
            } else {
                out += hyphenEntity;
                out += QLatin1Char(';');
            }
            // The loop adds one more itself. Of three hyphens the first two form a pair and the
            // third stays single.
            i += length - 1;
            from = i + 1;
        }
        out.append(text + from, size - from);
        data = out;
    }
    // A section does not store the data, but the caller's string has been rewritten all the same.
    if (root.isNull())
        return;
    // Goes in as a comment under the html element, after the body, where a browser shows nothing
    // of it.
    root.appendChild(document.createComment(data));
}

// The reverse of addDataSection(), done in the caller's string.
void HtmlLog::getData(QString &data)
{
    if (!data.startsWith(entityEscaped)) {
        data.replace(escapedHyphens, QStringLiteral("--"));
        return;
    }
    QString out;
    out.reserve(data.size());
    const int size = data.size();
    const int entity = hyphenEntity.size();
    int from = entityEscaped.size();
    for (int i = data.indexOf(hyphenEntity, from); i >= 0; i = data.indexOf(hyphenEntity, from)) {
        out.append(data.constData() + from, i - from);
        // Two entities in direct succession are a hyphen pair. Two entities of the text's own
        // cannot look like that, because the first has a ";" between itself and the second:
        // "&hyphen;;&hyphen;;" reads back as two entities and not as "--".
        if (data.midRef(i + entity, entity) == hyphenEntity) {
            out += QLatin1String("--");
            from = i + 2 * entity;
        } else {
            // The text's own entity has a ";" after it; one without is
            // kept as it stands.
            out += hyphenEntity;
            from = i + entity;
            if (from < size && data.at(from) == QLatin1Char(';'))
                ++from;
        }
    }
    out.append(data.constData() + from, size - from);
    data = out;
}

bool HtmlLog::isExtensionSupported(const QString &suffix)
{
    // The suffix is expected without its dot, and its case does not matter.
    return suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0;
}

QString HtmlLog::sectionFilename(const QFileInfo &file, const QString &key)
{
    const QString path = file.absoluteFilePath();
    const QString suffix = file.suffix();
    // A name without a suffix keeps its whole path and gets none.
    if (suffix.isEmpty())
        return QStringLiteral("%1-%2").arg(path, key);
    // The extra 1 takes off the dot: "/tmp/report.html" with the key "leaks" gives
    // "/tmp/report-leaks.html". Only the last suffix counts, so "run.1.html" becomes
    // "run.1-leaks.html".
    return QStringLiteral("%1-%2.%3").arg(path.left(path.size() - suffix.size() - 1), key, suffix);
}

QString HtmlLog::sectionFilename(const QString &key)
{
    return sectionFilename(QFileInfo(getFileName()), key);
}

// Links either to the anchors of the same page or, with toFiles, to the "#end" anchor of each
// section's own file. The leak entry appears only in a report that was created with leaks.
void HtmlLog::printNavigationBar(const QString &id, bool toFiles)
{
    QList<QPair<QString, QString>> sections;
    sections.append({MESSAGES, i18n("Messages")});
    sections.append({TRACEPOINTS, i18n("Tracepoints")});
    if (leaks)
        sections.append({LEAKS, i18n("Memory Leak Report")});
    sections.append({OUTPUT, i18n("Output")});

    QDomElement list = elem(QStringLiteral("ul"));
    list.setAttribute(QStringLiteral("class"), QStringLiteral("navbar"));
    for (const auto &section : qAsConst(sections)) {
        const QString href = toFiles ? sectionFilename(section.first) + QStringLiteral("#end")
                                     : QLatin1Char('#') + section.first;
        QDomElement a = link(href);
        a.appendChild(text(section.second));
        QDomElement item = elem(QStringLiteral("li"));
        item.appendChild(a);
        list.appendChild(item);
    }
    nest(br());
    // Left out when null, so a bar without an id does not carry an empty attribute.
    if (!id.isNull())
        list.setAttribute(QStringLiteral("id"), id);
    nest(list);
}

QDomElement HtmlLog::elem(const QString &tag)
{
    return document.createElement(tag);
}

QDomText HtmlLog::text(const QString &text)
{
    return document.createTextNode(text);
}

QDomElement HtmlLog::elemWithText(const QString &tag, const QString &text)
{
    QDomElement e = elem(tag);
    e.appendChild(this->text(text));
    return e;
}

QString HtmlLog::i18n(const char *text)
{
    // The context "QObject" is part of the lookup; with another one existing translations of these
    // texts would not be found.
    return QCoreApplication::translate("QObject", text);
}

QDomElement HtmlLog::script()
{
    QDomElement e = elem(QStringLiteral("script"));
    e.setAttribute(QStringLiteral("type"), QStringLiteral("text/javascript"));
    return e;
}

QString HtmlLog::stylesheet()
{
    return QString::fromLatin1(styleSheet);
}

void HtmlLog::nest(QDomNode &parent, const QDomNode &child)
{
    parent.appendChild(child);
}

void HtmlLog::nest(const QDomNode &node)
{
    body.appendChild(node);
}

QDomElement HtmlLog::br()
{
    return elem(QStringLiteral("br"));
}

QDomElement HtmlLog::link(const QString &href)
{
    QDomElement a = elem(QStringLiteral("a"));
    a.setAttribute(QStringLiteral("href"), href);
    return a;
}

QDomElement HtmlLog::anchor(const QString &name)
{
    QDomElement a = elem(QStringLiteral("a"));
    a.setAttribute(QStringLiteral("name"), name);
    return a;
}

QDomElement HtmlLog::td(const QDomNode &child)
{
    QDomElement cell = elem(QStringLiteral("td"));
    cell.appendChild(child);
    return cell;
}

// Appends a row and counts it. The counter is read before it goes up, so the first row is shaded
// and then every second one, that is the rows numbered 1, 3, 5. printMessageMarkup() repeats this
// by hand and must be kept the same.
QDomElement HtmlLog::tr(QDomNode &parent, int *count, bool numbered)
{
    QDomElement row = elem(QStringLiteral("tr"));
    parent.appendChild(row);
    if (*count % 2 == 0)
        row.setAttribute(QStringLiteral("class"), QStringLiteral("diff"));
    ++*count;
    if (numbered) {
        const QString n = QString::number(*count);
        // The number is at once an anchor and a link to itself, so a reader can copy the address
        // of a single row.
        QDomElement a = elem(QStringLiteral("a"));
        a.setAttribute(QStringLiteral("name"), QStringLiteral("message-") + n);
        a.setAttribute(QStringLiteral("href"), QStringLiteral("#message-") + n);
        a.setAttribute(QStringLiteral("class"), QStringLiteral("unstyled-link"));
        a.appendChild(text(n));
        row.appendChild(td(a));
    }
    return row;
}

// The picture is embedded as a base64 PNG, so the report needs no image files next to it.
QDomElement HtmlLog::img(const QPixmap &pixmap, const QString &alt)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    QDomElement e = elem(QStringLiteral("img"));
    e.setAttribute(QStringLiteral("src"),
                   QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    e.setAttribute(QStringLiteral("alt"), alt);
    return e;
}

void HtmlLog::nbsp(QDomNode &parent, const QString &text)
{
    // Runs between blanks as one text node each: the same markup as one
    // node a character, with far fewer nodes in large tables.
    int start = 0;
    // One step past the end, so the last run is not lost. "a  b" gives a text, two references and
    // a text; as references the blanks are not collapsed by the browser.
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char(' '))
            continue;
        if (i > start)
            parent.appendChild(this->text(text.mid(start, i - start)));
        if (i < text.size())
            parent.appendChild(document.createEntityReference(QStringLiteral("#160")));
        start = i + 1;
    }
}

QDomElement HtmlLog::divSpacer()
{
    QDomElement div = elem(QStringLiteral("div"));
    // Ends the floating of what stands before it, so the next block begins below and not beside
    // it.
    div.setAttribute(QStringLiteral("style"), QStringLiteral("clear: both;"));
    div.appendChild(document.createEntityReference(QStringLiteral("#160")));
    return div;
}

// Empty lines are dropped: "a" and "b" with a blank line between them come out with a single
// break. A QString printed to an element comes here, whereas the QVariant overload keeps the text
// in one piece and turns its blanks into no-break spaces.
void HtmlLog::print(QDomElement &parent, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            parent.appendChild(br());
        parent.appendChild(this->text(parts.at(i)));
    }
}

QDomElement HtmlLog::toggle(const QDomNode &label, const QDomNode &content, HtmlOptions options)
{
    QDomElement outer = elem(QStringLiteral("div"));
    if (options.testFlag(BreakBefore))
        outer.appendChild(br());
    // The handle and the content are two div elements side by side, the content straight after the
    // handle. The class names tell the page which div is a handle and whether it begins unfolded.
    QDomElement handle = elem(QStringLiteral("div"));
    handle.setAttribute(QStringLiteral("class"), options.testFlag(StartExpanded)
                                                     ? QStringLiteral("toggle toggle_start_expanded")
                                                     : QStringLiteral("toggle"));
    handle.appendChild(document.createEntityReference(QStringLiteral("#160")));
    handle.appendChild(label);
    outer.appendChild(handle);
    QDomElement body = elem(QStringLiteral("div"));
    body.appendChild(content);
    outer.appendChild(body);
    return outer;
}

QDomElement HtmlLog::toggle(const QString &label, const QDomNode &content, HtmlOptions options)
{
    return toggle(text(label), content, options);
}

QDomElement HtmlLog::table(const QStringList &headers, const QString &id)
{
    // Numbered, so rows must be made by tr() with numbering on, or their cells would stand one
    // column too far left. The caller gets the table's body back and not the table.
    QDomElement t = table(true, toVariants(headers), QStringLiteral("toplevel"), id);
    nest(t);
    return t.lastChild().toElement();
}

QDomElement HtmlLog::table(const QList<QStringList> &rows)
{
    // Each row is wrapped in a QVariant of its own. Appending the bare list would pick QList's
    // list overload and run the cells of every row together.
    QList<QVariant> values;
    values.reserve(rows.size());
    for (const QStringList &row : rows)
        values.append(QVariant(toVariants(row)));
    return table(values, QString());
}

QDomElement HtmlLog::prettyprint(const QString &source, int firstLine, bool fortran)
{
    QString cssClass = QStringLiteral("prettyprint");
    // -1 means no line numbers. With a first line of 12 the class holds "linenums:12", which makes
    // the numbering start there.
    if (firstLine != -1)
        cssClass += QStringLiteral(" linenums:") + QString::number(firstLine);
    if (fortran)
        cssClass += QStringLiteral(" lang-fortran");
    QDomElement pre = elemWithText(QStringLiteral("pre"), source);
    pre.setAttribute(QStringLiteral("class"), cssClass);
    return pre;
}

QDomElement HtmlLog::table(bool numbered, const QList<QVariant> &header, const QString &cssClass,
                           const QString &id)
{
    QDomElement t = elem(QStringLiteral("table"));
    if (!id.isEmpty())
        t.setAttribute(QStringLiteral("id"), id);
    if (!cssClass.isEmpty())
        t.setAttribute(QStringLiteral("class"), cssClass);
    QDomElement head = elem(QStringLiteral("thead"));
    t.appendChild(head);
    QDomElement headRow = elem(QStringLiteral("tr"));
    // Heads the column that tr() fills with the row number.
    if (numbered)
        headRow.appendChild(elemWithText(QStringLiteral("th"), i18n("#")));
    for (const QVariant &value : header) {
        QDomElement th = elem(QStringLiteral("th"));
        print(th, value);
        headRow.appendChild(th);
    }
    head.appendChild(headRow);
    // The body has to stay the last child: callers get at it with lastChild().
    t.appendChild(elem(QStringLiteral("tbody")));
    return t;
}

QList<QVariant> HtmlLog::toVariants(const QStringList &strings)
{
    QList<QVariant> values;
    values.reserve(strings.size());
    for (const QString &s : strings)
        values.append(s);
    return values;
}

// Prints a value according to its type. A list prints its items one after another with a blank
// after each, and may hold further lists. A picture becomes an image, or nothing when it is null;
// an element goes in as it is; anything else is printed as text.
void HtmlLog::print(QDomNode &node, const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QList<QVariant> items = value.toList();
        for (const QVariant &item : items) {
            print(node, item);
            node.appendChild(text(QStringLiteral(" ")));
        }
    } else if (type == QMetaType::QPixmap) {
        const QPixmap pixmap = value.value<QPixmap>();
        if (!pixmap.isNull())
            node.appendChild(img(pixmap, i18n("Sparkline")));
    } else if (type == qMetaTypeId<QDomElement>()) {
        // Appending moves the node: elements are handles to shared nodes, so one that already sits
        // elsewhere in the tree would leave its place.
        node.appendChild(value.value<QDomElement>());
    } else {
        nbsp(node, value.toString());
    }
}

QDomElement HtmlLog::table(const QList<QVariant> &rows, const QString &id)
{
    return nestedTable(rows, id, false);
}

QDomElement HtmlLog::stacksTable(const QList<QVariant> &rows, const QString &id)
{
    return nestedTable(rows, id, true);
}

QDomElement HtmlLog::nestedTable(const QList<QVariant> &rows, const QString &id, bool stacks)
{
    // A row list without its header element has no columns to show.
    const QList<QVariant> header = rows.isEmpty() ? QList<QVariant>() : rows.first().toList();
    // The first row gives the headings and the others the cells. A row may begin with QFont and
    // QColor values, which style the whole row and take up no cell; toVariablesTable() makes such
    // rows.
    QDomElement t = table(false, header, QStringLiteral("nested"), id);
    QDomElement tbody = t.lastChild().toElement();
    for (int r = 1; r < rows.size(); ++r) {
        const QList<QVariant> cells = rows.at(r).toList();
        // A row without cells is left out rather than shown as an empty line.
        if (cells.isEmpty())
            continue;
        QDomElement row = elem(QStringLiteral("tr"));
        tbody.appendChild(row);
        bool bold = false;
        bool italic = false;
        int first = 0;
        // Stops at the first value that is no marker, so a font or colour further along counts as
        // a cell.
        for (; first < cells.size(); ++first) {
            const QVariant &marker = cells.at(first);
            if (marker.userType() == QMetaType::QFont) {
                const QFont font = marker.value<QFont>();
                // Any weight above Medium counts as bold, and italic and oblique are treated
                // alike.
                bold = font.weight() > QFont::Medium;
                italic = font.style() != QFont::StyleNormal;
            } else if (marker.userType() == QMetaType::QColor) {
                row.setAttribute(QStringLiteral("style"),
                                 QStringLiteral("color:%1").arg(marker.value<QColor>().name()));
            } else {
                break;
            }
        }
        // In a stack table one cell that begins with "* " marks the row as crashed, and the flag
        // then applies to its other cells as well.
        bool crashed = false;
        for (int c = first; stacks && !crashed && c < cells.size(); ++c)
            crashed = cells.at(c).toString().trimmed().startsWith(QLatin1String("* "));
        for (int c = first; c < cells.size(); ++c) {
            QDomElement cell = elem(QStringLiteral("td"));
            row.appendChild(cell);
            // A cell that holds an element, such as a source excerpt, or a list has no string
            // form, so it does not become a handle for the row; an excerpt brings its own toggle.
            if (stacks && !cells.at(c).toString().isEmpty())
                cell.setAttribute(QStringLiteral("class"), crashed
                                                                ? QStringLiteral("toggle-row crashed")
                                                                : QStringLiteral("toggle-row"));
            // The point where the value goes in moves inwards with each style, so bold and italic
            // together nest as b around i.
            QDomElement target = cell;
            if (bold) {
                QDomElement b = elem(QStringLiteral("b"));
                target.appendChild(b);
                target = b;
            }
            if (italic) {
                QDomElement i = elem(QStringLiteral("i"));
                target.appendChild(i);
                target = i;
            }
            print(target, cells.at(c));
        }
    }
    return t;
}

void HtmlLog::printMessageTable()
{
    nest(elemWithText(QStringLiteral("h3"), i18n("Messages")));
    // Hidden until the page script runs: without it the links do nothing.
    QDomElement bar = elem(QStringLiteral("p"));
    bar.setAttribute(QStringLiteral("style"), QStringLiteral("display:none;"));
    bar.setAttribute(QStringLiteral("id"), QStringLiteral("expand-bar"));
    QDomElement expand = elemWithText(QStringLiteral("a"), i18n("[+] Expand All"));
    expand.setAttribute(QStringLiteral("id"), QStringLiteral("expand-all"));
    expand.setAttribute(QStringLiteral("href"), QStringLiteral("#"));
    bar.appendChild(expand);
    QDomElement collapse = elemWithText(QStringLiteral("a"), i18n("[-] Collapse All"));
    collapse.setAttribute(QStringLiteral("id"), QStringLiteral("collapse-all"));
    collapse.setAttribute(QStringLiteral("href"), QStringLiteral("#"));
    collapse.setAttribute(QStringLiteral("style"), QStringLiteral("margin-left: 1em"));
    bar.appendChild(collapse);
    nest(bar);
    // Keeps the table's body. Until this has run, messages and snapshots are dropped by their
    // print() methods.
    messageRows = table(QStringList{i18n("Type"), i18n("Time"), i18n("Processes"), i18n("Message")},
                        QStringLiteral("messages_table"));
}

void HtmlLog::printTracepointsTable()
{
    nest(elemWithText(QStringLiteral("h3"), i18n("Tracepoints")));
    tracepointRows = table(QStringList{i18n("Time"), i18n("Tracepoint"), i18n("Processes"),
                                       i18n("Values")},
                           QStringLiteral("tracepoints_table"));
}

void HtmlLog::printOutputDiv()
{
    nest(elemWithText(QStringLiteral("h3"), i18n("Output")));
    // Until this element exists, both kinds of program output are dropped.
    outputArea = elem(QStringLiteral("div"));
    outputArea.setAttribute(QStringLiteral("style"), QStringLiteral("font-family:monospace"));
    outputArea.setAttribute(QStringLiteral("id"), QStringLiteral("output_div"));
    nest(outputArea);
}

void HtmlLog::printLeakReport()
{
    nest(elemWithText(QStringLiteral("h3"), i18n("Memory Leak Report")));
    // print() for leaks fills this area; without it the leak report is skipped.
    leakArea = elem(QStringLiteral("div"));
    nest(leakArea);
}

void HtmlLog::print(const LogMessage *message)
{
    // A section never started has no container to print into.
    if (!message || messageRows.isNull())
        return;
    // Both ways share messageRowCount, so numbers and shading run on whichever is used.
    if (rowsAsMarkup) {
        printMessageMarkup(message);
        return;
    }
    QDomElement row = tr(messageRows, &messageRowCount, true);

    QDomElement type;
    if (message->icon().isNull()) {
        // An empty text and not an empty cell, so the cell gets a separate end tag. The markup
        // form does the same with text(QString()).
        type = td(text(QString()));
    } else {
        // Scaled to fit 24 by 24 pixels with its proportions kept, so a narrow icon stays narrow.
        const QPixmap icon = message->icon().scaled(24, 24, Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation);
        type = td(img(icon, QString()));
        type.setAttribute(QStringLiteral("align"), QStringLiteral("center"));
    }

    QDomElement content = elem(QStringLiteral("div"));
    print(content, message->text());
    if (!message->details().isEmpty())
        content.appendChild(toggle(text(getDetailsCaption()), text(message->details()),
                                   BreakBefore));

    row.appendChild(type);
    row.appendChild(td(text(getTime(message))));
    row.appendChild(td(text(getRankPrefix(message->ranks(), QString()))));
    row.appendChild(td(content));
}

// The row print() builds as nodes, written as the same markup: a complete
// report holds one row a message, and as nodes they were most of its tree.
void HtmlLog::printMessageMarkup(const LogMessage *message)
{
    // Taken before the count goes up, in the same order as in tr().
    const bool shaded = messageRowCount % 2 == 0;
    const QString number = QString::number(++messageRowCount);
    QString row;
    MarkupWriter out(row);
    out.start(QLatin1String("tr"));
    if (shaded)
        out.attribute(QLatin1String("class"), QLatin1String("diff"));
    out.start(QLatin1String("td"));
    out.start(QLatin1String("a"));
    out.attribute(QLatin1String("name"), QLatin1String("message-"), Escaped{number});
    out.attribute(QLatin1String("href"), QLatin1String("#message-"), Escaped{number});
    out.attribute(QLatin1String("class"), QLatin1String("unstyled-link"));
    out.text(number);
    out.end();
    out.end();

    out.start(QLatin1String("td"));
    if (message->icon().isNull()) {
        // Not a call without effect: the empty text makes the cell "<td></td>" instead of "<td/>",
        // which is what the tree form gives.
        out.text(QString());
    } else {
        const QPixmap icon = message->icon().scaled(24, 24, Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation);
        out.attribute(QLatin1String("align"), QLatin1String("center"));
        // The image is built as a detached element and written at once, so both forms get theirs
        // from img().
        out.node(img(icon, QString()));
    }
    out.end();
    out.start(QLatin1String("td"));
    out.text(getTime(message));
    out.end();
    out.start(QLatin1String("td"));
    out.text(getRankPrefix(message->ranks(), QString()));
    out.end();

    out.start(QLatin1String("td"));
    out.start(QLatin1String("div"));
    // The same splitting as in print() for a text: empty lines are dropped and a break stands only
    // between two parts.
    const QStringList parts = message->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out.start(QLatin1String("br"));
            out.end();
        }
        out.text(parts.at(i));
    }
    if (!message->details().isEmpty()) {
        // As toggle() with BreakBefore.
        out.start(QLatin1String("div"));
        out.start(QLatin1String("br"));
        out.end();
        out.start(QLatin1String("div"));
        out.attribute(QLatin1String("class"), QLatin1String("toggle"));
        out.entity(QLatin1String("#160"));
        // The caption follows straight after the no-break space, as in toggle(), where the
        // reference and the label are neighbours.
        out.text(getDetailsCaption());
        out.end();
        out.start(QLatin1String("div"));
        out.text(message->details());
        out.end();
        out.end();
    }
    out.end();
    out.end();
    out.end();
    out.finish();
    // One node per message, however many elements the row has. A change to the row in print() must
    // be repeated above, or the two forms of the report drift apart.
    messageRows.appendChild(markup(row));
}

void HtmlLog::print(const LogStop *stop)
{
    // The cast picks the overload for messages. Without it this method would call itself without
    // end.
    print(static_cast<const LogMessage *>(stop));
}

void HtmlLog::print(const TracepointResponse *tracepoint)
{
    if (!tracepoint || tracepointRows.isNull())
        return;
    QDomElement row = tr(tracepointRows, &tracepointRowCount, true);
    // The model may be missing, for instance when no breakpoints are loaded; the row then shows
    // the bare id.
    const BreakpointModel *model = BreakpointModel::getInstance();
    const QString name
        = model ? model->getDisplayText(tracepoint->id()) : QString::number(tracepoint->id());
    QDomElement values = elem(QStringLiteral("td"));
    // XHTML wants a value for each attribute, so the name is repeated.
    values.setAttribute(QStringLiteral("nowrap"), QStringLiteral("nowrap"));
    const QList<QVariant> lists
        = TracepointLogModel::variableLists(tracepoint->variables(), VariableListFlags::Sparklines);
    for (const QVariant &list : lists)
        print(values, list);

    row.appendChild(td(text(getTime(tracepoint->timeLastUpdated()))));
    row.appendChild(td(text(name)));
    row.appendChild(td(text(getRankPrefix(tracepoint->getNodeIds(), QString()))));
    row.appendChild(values);
}

void HtmlLog::print(const LogOutput *output)
{
    if (!output || outputArea.isNull())
        return;
    const OutputLine &line = output->line();
    QString style = QStringLiteral("white-space: nowrap; ");
    // Text from the error channel is red, here and in the raw output below.
    if (line.channel == OutputResponse::Error)
        style += QStringLiteral("color:red; ");
    QDomElement block = elem(QStringLiteral("div"));
    block.setAttribute(QStringLiteral("style"), style);
    // The four calls run on in one line, "(time) ranks: text", because print() puts a break only
    // between the lines of a single text.
    print(block, i18n("(%1) ").arg(getTime(output)));
    print(block, getRankPrefix(line.ranks, output->prefix()));
    print(block, QStringLiteral(": "));
    print(block, line.text);
    outputArea.appendChild(block);
}

void HtmlLog::print(const LogRawOutput *output)
{
    if (!output || outputArea.isNull())
        return;
    QString style = QStringLiteral("white-space: pre;");
    if (output->channel() == OutputResponse::Error)
        style += QStringLiteral("color:red; ");
    // A span and not a div: raw output comes in pieces that may end in mid-line, and the next
    // piece has to continue there. It carries no time and no ranks for the same reason.
    QDomElement block = elem(QStringLiteral("span"));
    block.setAttribute(QStringLiteral("style"), style);
    print(block, output->printable());
    outputArea.appendChild(block);
}

QList<QVariant> HtmlLog::addSourceSnippets(const QList<QVariant> &rows, bool withPreview)
{
    QList<QVariant> result;
    // Without a file index the result is empty and not the rows unchanged. Callers must check for
    // the index first, or they lose their table.
    if (!filesIndex)
        return result;
    QStringList header = rows.isEmpty() ? QStringList() : rows.first().toStringList();
    header.append(i18n("Source"));
    result.append(QVariant(header));
    for (int r = 1; r < rows.size(); ++r) {
        QList<QVariant> cells = rows.at(r).toList();
        // An empty row has no location; it still gets its cell, so the
        // column stays aligned.
        const QVariant location = cells.isEmpty() ? QVariant() : cells.last();
        // The excerpt is an element in a variant, which the table code puts in as it is. The
        // location is taken from the row's last cell, so columns that go after it must be added
        // later.
        cells.append(QVariant::fromValue(sourceSnippet(location, withPreview)));
        result.append(QVariant(cells));
    }
    return result;
}

QDomElement HtmlLog::sourceSnippet(const QVariant &location, bool withPreview)
{
    // "... (file:line)": the text between the last parentheses.
    const QString text = location.toString();
    // "#0 main (hello.c:12)" gives "hello.c" and "12". Without an opening parenthesis the text is
    // read from its start, and without a closing one to its end.
    const int open = text.lastIndexOf(QLatin1Char('('));
    int close = text.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        close = text.size();
    const int start = open < 0 ? 0 : open + 1;
    const QStringList parts = text.mid(start, qMax(0, close - start)).split(QLatin1Char(':'));
    // Anything but one file and one line gives an empty div, and so does each later failure, so a
    // caller can put the result in a cell without checking it.
    if (parts.size() != 2)
        return elem(QStringLiteral("div"));
    bool ok = false;
    const int line = parts.at(1).toInt(&ok);
    if (!ok)
        return elem(QStringLiteral("div"));
    // The lookup may search the disk but does not add the file to the project's index.
    const QString path = filesIndex->getLocalPath(parts.at(0), ProjectFilesIndex::DoNotAdd,
                                                  ProjectFilesIndex::SearchFilesystem);
    if (path.isEmpty())
        return elem(QStringLiteral("div"));
    // The cache is asked again after a failed read, because the content may be there even though
    // the read reported failure.
    if (!filesIndex->isFileCached(path) && !filesIndex->readAndCacheFile(path)
        && !filesIndex->isFileCached(path))
        return elem(QStringLiteral("div"));
    QStringList lines = filesIndex->getCachedFileContent(path);
    // The cache keeps the empty part after a final line break; it is no
    // line of the file, so no frame can stand on it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const int count = lines.size();
    // A frame may name a line the file no longer has, for example when the source was changed
    // after the build.
    if (line < 1 || line > count)
        return elem(QStringLiteral("div"));

    const int first = qMax(1, line - 3);
    const int last = qMin(count, line + 3);
    // An HTML reader drops a line break that comes straight after the pre tag. Adding one here
    // means a blank first line of the excerpt is not the one lost, which would shift the
    // numbering.
    const QString excerpt
        = QLatin1Char('\n') + lines.mid(first - 1, last - first + 1).join(QLatin1Char('\n'));
    const int kind = FileTypes::checkFileType(path, false);
    const bool fortran = kind == FileTypes::FixedFormFortran || kind == FileTypes::FreeFormFortran
                         || kind == FileTypes::FixedFormCoarrayFortran
                         || kind == FileTypes::FreeFormCoarrayFortran;
    QDomElement snippet = prettyprint(excerpt, first, fortran);
    if (!withPreview)
        return snippet;
    // The line itself, without its indent and without a number, serves as the handle; a click
    // shows the lines around it.
    QDomElement preview = prettyprint(lines.at(line - 1).trimmed(), -1, fortran);
    preview.setAttribute(QStringLiteral("class"),
                         QStringLiteral("source-preview ") + preview.attribute(QStringLiteral("class")));
    return toggle(preview, snippet, HtmlOptions());
}

// Makes the rows for table(): name and value, preceded by style markers where they apply. Names
// that begin with "$" are skipped here and belong to toRegistersTable().
QList<QVariant> HtmlLog::toVariablesTable(const QMap<QString, QVariant> &variables)
{
    QList<QVariant> rows;
    rows.append(QVariant(QVariantList{i18n("Name"), i18n("Value")}));
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (it.key().startsWith(QLatin1Char('$')))
            continue;
        QList<QVariant> values = it.value().toList();
        // A value list read back from a file may lack its tag.
        const QString tag = values.isEmpty() ? QString() : values.takeFirst().toString();
        // The tag is searched and not compared, so one that holds both texts sets both flags.
        const bool changed = tag.contains(LogData::TAG_CHANGED);
        const bool differs = tag.contains(LogData::TAG_DIFFER);
        QList<QVariant> row;
        if (changed) {
            // Font and colour are the row markers that nestedTable() reads. Changed values are
            // bold and dark blue, and italic too when they also differ; values that only differ
            // are italic and dark green.
            row.append(QFont(QString(), -1, QFont::Bold, differs));
            row.append(QColor(Qt::darkBlue));
        } else if (differs) {
            row.append(QFont(QString(), -1, QFont::Normal, true));
            row.append(QColor(Qt::darkGreen));
        }
        row.append(it.key());
        // Wrapped, so that the whole list of values becomes one cell instead of one cell each.
        row.append(QVariant(values));
        rows.append(QVariant(row));
    }
    return rows;
}

QVariant HtmlLog::constructVariablesContent(const QString &label,
                                            const QMap<QString, QVariant> &variables, int row)
{
    // A frame without variables gets an empty text, which keeps the column filled.
    if (variables.isEmpty())
        return QString();
    // The first arg() replaces %1, which stands at the end, and the second replaces %2: row 0 of
    // the third stack gives "stack_3_row_0". The stack number is the one print() has just given
    // the table.
    const QString id = QStringLiteral("stack_%2_row_%1").arg(row).arg(stackCounter);
    return QVariant::fromValue(
        toggle(text(label), table(toVariablesTable(variables), id), HtmlOptions()));
}

namespace {

const VariableOfflineMap *capturedTree(const QVariant &value)
{
    // The copy shares its data with the caller's variant, so the pointer returned below stays good
    // while that variant lives unchanged, even though this list goes away at once.
    const QList<QVariant> values = value.toList();
    // The tree is the fourth item of a captured value. Shorter lists and other types have none,
    // and the caller then skips the variable.
    if (values.size() < 4 || values.at(3).userType() != qMetaTypeId<VariableOfflineMap>())
        return nullptr;
    return static_cast<const VariableOfflineMap *>(values.at(3).constData());
}

} // namespace

QDomElement HtmlLog::toRegistersTable(QDomElement table, const QMap<QString, QVariant> &variables)
{
    // The table is a handle to a shared node, so the rows also appear where it already stands in
    // the document.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (!it.key().startsWith(QLatin1Char('$')))
            continue;
        const VariableOfflineMap *tree = capturedTree(it.value());
        if (!tree)
            continue;
        for (const VariableOfflineMap::Entry &entry : tree->toList()) {
            QDomElement row = elem(QStringLiteral("tr"));
            table.appendChild(row);
            QDomElement name = elem(QStringLiteral("td"));
            print(name, entry.first);
            row.appendChild(name);
            QDomElement value = elem(QStringLiteral("td"));
            // An entry without members is a plain value; one with members becomes a nested table
            // that can be unfolded.
            if (entry.second.toList().isEmpty()) {
                print(value, entry.second.value());
            } else {
                // The parameter hides the method of the same name, hence this->.
                QDomElement members = this->table(false, QList<QVariant>(), QString(), QString());
                for (const QDomElement &member : nestedRegister(entry.first, entry.second)) {
                    QDomElement memberRow = elem(QStringLiteral("tr"));
                    memberRow.appendChild(td(member));
                    members.appendChild(memberRow);
                }
                value.appendChild(toggle(text(entry.first), members, HtmlOptions()));
            }
            row.appendChild(value);
        }
    }
    return table;
}

QList<QDomElement> HtmlLog::nestedRegister(const QString &id, const VariableOfflineMap &tree)
{
    QList<QDomElement> result;
    // Gives one element per entry: a row for a plain value, or a folding block whose content comes
    // from a call for the level below. The recursion ends at entries without members.
    for (const VariableOfflineMap::Entry &entry : tree.toList()) {
        if (entry.second.toList().isEmpty()) {
            QDomElement row = elem(QStringLiteral("tr"));
            QDomElement name = elem(QStringLiteral("td"));
            print(name, entry.first);
            row.appendChild(name);
            QDomElement value = elem(QStringLiteral("td"));
            print(value, entry.second.value());
            row.appendChild(value);
            result.append(row);
            continue;
        }
        QDomElement members = table(false, QList<QVariant>(), QString(), id);
        for (const QDomElement &member : nestedRegister(id, entry.second)) {
            QDomElement memberRow = elem(QStringLiteral("tr"));
            memberRow.appendChild(td(member));
            members.appendChild(memberRow);
        }
        result.append(toggle(text(entry.first), members, HtmlOptions()));
    }
    return result;
}

void HtmlLog::print(const QMap<LogData::Type, LogData> &data)
{
    if (messageRows.isNull())
        return;
    QDomElement row = tr(messageRows, &messageRowCount, true);
    // Together with the number cell from tr(), three blank cells fill the columns before Message,
    // so the snapshot stands under that heading.
    for (int i = 0; i < 3; ++i)
        row.appendChild(td(text(QString())));
    QDomElement currentStack = elem(QStringLiteral("pre"));
    QDomElement content = elemWithText(QStringLiteral("div"), i18n("Additional Information"));

    // Must run before the loop, because the stack table adds the variables to its frames.
    storeVariablesForStack(data);
    // When variables were captured for the frames, the separate table of locals is left out below.
    const bool frameVariables = data.contains(LogData::VariablesForStacks);
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        const LogData &snapshot = it.value();
        switch (it.key()) {
        case LogData::Stacks: {
            // Counted up before the rows are made: the variable tables inside this stack use the
            // same number in their own ids.
            const QString id = QStringLiteral("stack_%1").arg(++stackCounter);
            QList<QVariant> rows = snapshot.data().toList();
            if (filesIndex)
                rows = addSourceSnippets(rows, true);
            // Has to follow the source column, since addSourceSnippets() reads the location from
            // the last cell of each row.
            rows = addVariablesForStack(rows);
            content.appendChild(toggle(text(snapshot.caption()), stacksTable(rows, id),
                                       BreakBefore | StartExpanded));
            break;
        }
        case LogData::CurrentStack:
            currentStack.appendChild(text(snapshot.data().toString()));
            content.appendChild(toggle(text(snapshot.caption()), currentStack, BreakBefore));
            break;
        case LogData::Locals: {
            if (frameVariables)
                break;
            const QList<QVariant> rows = toVariablesTable(snapshot.data().toMap());
            const QString id = QStringLiteral("locals_%1").arg(++localsCounter);
            content.appendChild(toggle(text(snapshot.caption()), table(rows, id),
                                       BreakBefore | StartExpanded));
            break;
        }
        case LogData::Evaluate: {
            const QMap<QString, QVariant> variables = snapshot.data().toMap();
            QDomElement evaluations = table(toVariablesTable(variables), QString());
            content.appendChild(toggle(text(snapshot.caption()), evaluations, BreakBefore));
            // The evaluations already stand in the content; the registers are added to the same
            // table through the shared handle.
            toRegistersTable(evaluations, variables);
            break;
        }
        default:
            break;
        }
    }
    row.appendChild(td(content));
}


void HtmlLog::concatenateAttribute(QDomElement &element, const QString &name, const QString &text)
{
    // Adds to what is there instead of replacing it, so several handlers can share one event. A
    // missing attribute reads as an empty string.
    element.setAttribute(name, element.attribute(name) + text);
}

void HtmlLog::giveGreySegmentsOnHover(QDomElement &element, int classNumber, int segmentCount)
{
    // For class 2 of 5 segments this adds "greyOutSegments(2, 5);". The count tells the script how
    // many classes there are to go through.
    concatenateAttribute(element, QStringLiteral("onmouseover"),
                         QStringLiteral("greyOutSegments(%1, %2);").arg(classNumber).arg(segmentCount));
    concatenateAttribute(element, QStringLiteral("onmouseout"),
                         QStringLiteral("restoreSegments(%1);").arg(segmentCount));
}

void HtmlLog::giveTooltip(QDomElement &element, const QString &id, const QString &html)
{
    // Quotes both texts for the script, so callers pass them as they are. giveScriptTooltip()
    // expects them quoted already; passing quoted text here would quote it twice.
    giveScriptTooltip(element, scriptString(id), scriptString(html));
}

void HtmlLog::giveScriptTooltip(QDomElement &element, const QString &quotedId,
                                const QString &quotedHtml)
{
    // Both values go in with one arg() call, so a "%1" or "%2" that occurs in the tooltip's own
    // text is not replaced.
    concatenateAttribute(element, QStringLiteral("onmouseover"),
                         QStringLiteral("createTooltip('%1', '%2');").arg(quotedId, quotedHtml));
    concatenateAttribute(element, QStringLiteral("onmousemove"),
                         QStringLiteral("moveTooltip('%1', event);").arg(quotedId));
    concatenateAttribute(element, QStringLiteral("onmouseout"),
                         QStringLiteral("destroyTooltip('%1');").arg(quotedId));
}

double HtmlLog::leakTableSegmentTolerance()
{
    // A percentage: "5" gives 0.05. If the variable is unset or no number, the limit is 1 percent.
    const QString setting = suiteEnvText("LEAK_REPORT_MIN_SEGMENT");
    bool ok = false;
    const double percent = setting.toDouble(&ok);
    if (!ok)
        return 0.01;
    // A negative share would wrap round as a byte count.
    return qMax(0.0, percent / 100);
}

QString HtmlLog::topYLocationsHtml(int locationLimit)
{
    // Below 2 the number is left out, which makes the sentence read "the location with ...".
    const QString limit = locationLimit < 2 ? i18n("location")
                                            : i18n("%1 locations").arg(locationLimit);
    QString html = i18n("<p>This is limited to the %1 with the greatest memory leakage.</p><p>You "
                        "can change this with the <tt>--leak-report-top-locations=Y</tt> "
                        "command-line option.</p>")
                       .arg(limit);
    const double tolerance = leakTableSegmentTolerance();
    // The quotes are escaped with the whole text when it goes into the
    // script call.
    if (tolerance > 0)
        html += i18n("<p>For each process, locations with an allocation size lower than %1% of "
                     "the largest total are counted in the 'Other' segment.</p><p>You may "
                     "configure this tolerance by setting <tt>STRIX_LEAK_REPORT_MIN_SEGMENT</tt>.")
                    .arg(tolerance * 100);
    return html;
}

quint64 HtmlLog::getLargestTotalMemoryLeakFromRanks(const QList<RankAllocations> &ranks)
{
    quint64 largest = 0;
    for (const RankAllocations &rank : ranks) {
        // The folded part counts as well, so the result is the same before and after small
        // locations are folded together.
        quint64 total = rank.others.size;
        for (const FunctionAllocations &function : rank.functions)
            total += function.size;
        largest = qMax(largest, total);
    }
    return largest;
}

// Moves the locations below the threshold into the rank's "other" share. With a largest total of
// 1000 and a limit of 1 percent the threshold is 10: a location of 9 bytes is folded and one of 10
// is kept. A threshold of 0 folds nothing.
void HtmlLog::combineAllocationsSmallerThan(RankAllocations &rank, quint64 threshold)
{
    QVector<FunctionAllocations> kept;
    kept.reserve(rank.functions.size());
    for (FunctionAllocations &function : rank.functions) {
        if (function.size < threshold) {
            rank.others.size += function.size;
            // Counts locations and not allocations. print() takes a count other than 0 as the sign
            // that the "Other" class is needed.
            rank.others.count += 1;
        } else {
            kept.append(std::move(function));
        }
    }
    rank.functions = std::move(kept);
}

void HtmlLog::leakReportNestTopX(uint processes, uint rankLimit, uint locationLimit)
{
    QString first, linkText, last, tooltip;
    // Chooses between three headings. Below two processes the limit named is that on locations;
    // with 4 processes and a limit of 8 it reads "All 4 ranks:"; with 16 processes it reads "Top 8
    // ranks with the greatest memory leakage:".
    const bool all = processes > 1 && processes <= rankLimit;
    if (processes < 2) {
        first = i18n("Top ");
        linkText = i18n("%1 locations").arg(locationLimit);
        last = i18n(" with the greatest memory leakage:");
        // The limit arrives unsigned and is capped, so turning it into an int cannot make it
        // negative.
        tooltip = topYLocationsHtml(int(qMin(locationLimit, uint(INT_MAX))));
    } else {
        if (all) {
            first = i18n("All ");
            linkText = i18n("%1 ranks").arg(processes);
            last = i18n(":");
        } else {
            first = i18n("Top ");
            linkText = rankLimit < 2 ? i18n("rank") : i18n("%1 ranks").arg(qMin(processes, rankLimit));
            last = i18n(" with the greatest memory leakage:");
        }
        // The tooltip names the limit that was set, even when there are fewer ranks than that.
        const QString limit = rankLimit < 2 ? i18n("rank") : i18n("%1 ranks").arg(rankLimit);
        tooltip = i18n("<p>This is limited to the %1 with the greatest memory leakage.</p><p>You "
                       "can change this with the <tt>--leak-report-top-ranks=X</tt> command-line "
                       "option.</p>")
                      .arg(limit);
    }
    QDomElement line = elem(QStringLiteral("div"));
    line.appendChild(text(first));
    QDomElement a = elemWithText(QStringLiteral("a"), linkText);
    a.setAttribute(QStringLiteral("class"), QStringLiteral("text-with-tooltip"));
    giveTooltip(a, QStringLiteral("topXTooltip"), tooltip);
    line.appendChild(a);
    line.appendChild(text(last));
    leakArea.appendChild(line);
}

void HtmlLog::leakReportNestTableLegendSpacer(QDomElement &container)
{
    QDomElement spacer = elem(QStringLiteral("div"));
    spacer.setAttribute(QStringLiteral("class"), QStringLiteral("Across"));
    spacer.setAttribute(QStringLiteral("style"), QStringLiteral("width:2%;"));
    spacer.appendChild(document.createEntityReference(QStringLiteral("#160")));
    container.appendChild(spacer);
}

void HtmlLog::nestLegendRow(QDomElement &legendBody, const QDomNode &label, int classNumber,
                            int segmentCount)
{
    QDomElement row = elem(QStringLiteral("tr"));
    QDomElement swatch = elem(QStringLiteral("div"));
    // The swatch shares its class with the bars of the same location, so one style rule colours
    // both.
    swatch.setAttribute(QStringLiteral("id"), QStringLiteral("LeakTableLegendSegment%1").arg(classNumber));
    swatch.setAttribute(QStringLiteral("class"), QStringLiteral("LeakTableSegment%1").arg(classNumber));
    giveGreySegmentsOnHover(swatch, classNumber, segmentCount);
    swatch.appendChild(document.createEntityReference(QStringLiteral("#160")));
    row.appendChild(td(swatch));
    row.appendChild(td(label));
    legendBody.appendChild(row);
}

// The texts every segment of one report shares: translated, escaped for
// their script strings and attribute values, and numbers written, once a
// report rather than once a segment.
struct HtmlLog::LeakTexts
{
    LeakTexts(int traceLimit, bool snippets, int segmentCount)
        : traceLimit(traceLimit)
        , snippets(snippets)
        , segments(QString::number(segmentCount))
        , noBacktraces(escapedAttribute(scriptString(i18n(" (no backtraces available)"))))
        , largest(i18n("Largest "))
        , onePath(i18n("allocation call path"))
        , paths(i18n("%1 allocation call paths"))
        , at(i18n(" at [%1]%2:"))
        , onRank(i18n(" on [rank %2]"))
        , unfreed(i18n("%1 unfreed %2 (%3 in total)"))
        , allocation(i18n("allocation"))
        , allocations(i18n("allocations"))
        , function(i18n("Function"))
    {
        const QString limit
            = traceLimit < 2 ? i18n("call path") : i18n("%1 call paths").arg(traceLimit);
        topZ = escapedAttribute(scriptString(
            i18n("<p>This report is limited to the %1 with the greatest memory leakage.</p><p>You "
                 "can change this with the <tt>--leak-report-top-call-paths=Z</tt> command-line "
                 "option.</p>")
                .arg(limit)));
        classes.reserve(segmentCount);
        // Each class number written once; classText() looks it up and falls back to writing it for
        // a number outside the table.
        for (int k = 0; k < segmentCount; ++k)
            classes.append(QString::number(k));
    }

    QString classText(int classNumber) const
    {
        return classNumber >= 0 && classNumber < classes.size() ? classes.at(classNumber)
                                                                 : QString::number(classNumber);
    }

    // The rank's texts, kept for its further segments.
    void setRank(int rank, int processes) const
    {
        // The null check matters for rank 0: the cache starts out at 0 without any text, so the
        // number alone would look like a hit.
        if (rank == cachedRank && !rankText.isNull())
            return;
        cachedRank = rank;
        rankText = QString::number(rank);
        // With a single process the text leaves the rank out.
        onRankText = processes < 2 ? QString() : onRank.arg(rank);
    }

    // "#<frame>", the start of a frame's cell.
    const QString &frameNumber(int frame) const
    {
        // Grows the list up to the frame asked for, so that entry n holds "#n". The reference
        // returned is good only until a later call makes the list grow.
        while (frameNumbers.size() <= frame)
            frameNumbers.append(QLatin1Char('#') + QString::number(frameNumbers.size()));
        return frameNumbers.at(frame);
    }

    const int traceLimit;
    const bool snippets;
    const QString segments;
    const QString noBacktraces;
    const QString largest;
    const QString onePath;
    const QString paths;
    const QString at;
    const QString onRank;
    const QString unfreed;
    const QString allocation;
    const QString allocations;
    const QString function;
    QString topZ;
    QVector<QString> classes;
    // The caches are mutable because the texts are passed around as const. They hold one rank at a
    // time, which suits a report that goes through its ranks one by one.
    mutable int cachedRank = 0;
    mutable QString rankText;
    mutable QString onRankText;
    mutable QVector<QString> frameNumbers;
};

QDomProcessingInstruction HtmlLog::markup(const QString &text)
{
    // The text is written out without escaping, so it has to be complete markup whose contents
    // have been escaped.
    return document.createProcessingInstruction(markupTarget, text);
}

void HtmlLog::nestFunctionBarAndStacksTable(QDomElement &bar, int segmentCount, float width,
                                            quint64 bytes, int classNumber, int rank,
                                            int processes, int traceLimit,
                                            const QVector<BacktraceAllocations> *backtraces,
                                            const QString *function, QDomElement *callPaths)
{
    // Builds the shared texts for just one segment. print() for a whole report makes them once and
    // calls writeLeakSegment() itself.
    const LeakTexts texts(traceLimit, filesIndex && OfflineSupport::isOffline(), segmentCount);
    QString segment;
    QString block;
    writeLeakSegment(segment, callPaths ? &block : nullptr, texts, width, bytes, classNumber, rank,
                     processes, backtraces, function, nullptr);
    // The block stays empty when no callPaths was given, so the check below also guards the
    // pointer.
    bar.appendChild(markup(segment));
    if (!block.isEmpty())
        callPaths->appendChild(markup(block));
}

// The segment and its call-path block as markup: a report holds one of
// each for every location of every rank, and as nodes, an element and an
// attribute at a time, they were most of its cost.
void HtmlLog::writeLeakSegment(QString &bar, QString *callPaths, const LeakTexts &texts,
                               float width, quint64 bytes, int classNumber, int rank,
                               int processes, const QVector<BacktraceAllocations> *backtraces,
                               const QString *function, const QString *tooltipSuffix)
{
    // A null list means there is nothing to tell about call paths, as for the "Other" share. A
    // list that is empty means they were expected but are not available, and the tooltip then says
    // so.
    const bool hasPaths = backtraces && !backtraces->isEmpty();
    const QString classText = texts.classText(classNumber);
    // Must come before the pieces below: rankText is a reference into the cache that this call
    // fills.
    texts.setRank(rank, processes);
    const Escaped rankText{texts.rankText};
    const Escaped classPiece{classText};
    const Escaped segments{texts.segments};
    const QLatin1String underscore("_");

    MarkupWriter out(bar);
    out.start(QLatin1String("div"));
    // The width is a share of the largest rank's total: 0.25 gives "25%". The minimum of 6 pixels
    // keeps tiny segments visible and within reach of the mouse.
    out.attribute(QLatin1String("style"), QLatin1String("float:left;width:"),
                  QString::number(double(width * 100.0f), 'g', 6),
                  QLatin1String("%;min-width:6px;"));
    out.start(QLatin1String("div"));
    // The id combines rank and class, "LeakTableSegment3_1" for rank 3 and class 1, while the
    // class attribute has only the class, so hovering can address one location across the ranks.
    out.attribute(QLatin1String("id"), QLatin1String("LeakTableSegment"), rankText, underscore,
                  classPiece);
    out.attribute(QLatin1String("class"), QLatin1String("LeakTableSegment"), classPiece);
    out.attribute(QLatin1String("style"), hasPaths ? QLatin1String("cursor: pointer;; margin-right:3px;")
                                                   : QLatin1String("; margin-right:3px;"));
    // The click opens "LeakStacks3_1", the id given to the call-path block further down. The two
    // must be formed alike.
    out.attribute(QLatin1String("onclick"), QLatin1String("toggleTable('LeakStacks"), rankText,
                  underscore, classPiece, QLatin1String("');selectSegment(this.id, "), segments,
                  QLatin1String(");"));
    // The tooltip's script string a piece at a time (its escaping goes
    // character by character); a byte count has nothing to escape.
    const QString bytesText = humanBytes(bytes);
    // The name is escaped for three readers, innermost first: HTML for the tooltip's content, then
    // the script string, then the attribute. A suffix handed in has been through the same steps.
    const QString suffix = !function ? QString()
                           : tooltipSuffix
                               ? *tooltipSuffix
                               : escapedAttribute(scriptString(QLatin1Char(' ') + HtmlUtil::h(*function)));
    const QString none = backtraces && backtraces->isEmpty() ? texts.noBacktraces : QString();
    // The hover handlers first, then the tooltip's, as the DOM form adds
    // them.
    out.attribute(QLatin1String("onmouseover"), QLatin1String("greyOutSegments("), classPiece,
                  QLatin1String(", "), segments,
                  QLatin1String(");createTooltip('leaksTableTooltip', '"), bytesText,
                  Escaped{suffix}, Escaped{none}, QLatin1String("');"));
    out.attribute(QLatin1String("onmouseout"), QLatin1String("restoreSegments("), segments,
                  QLatin1String(");destroyTooltip('leaksTableTooltip');"));
    out.attribute(QLatin1String("onmousemove"),
                  QLatin1String("moveTooltip('leaksTableTooltip', event);"));
    out.entity(QLatin1String("#160"));
    out.end();
    out.end();
    out.finish();

    // Without paths or without a place to put them only the bar is written.
    if (!hasPaths || !callPaths)
        return;
    MarkupWriter block(*callPaths);
    block.start(QLatin1String("div"));
    block.attribute(QLatin1String("id"), QLatin1String("LeakStacks"), rankText, underscore,
                    classPiece);
    block.attribute(QLatin1String("class"), QLatin1String("BacktraceDiv"));
    block.attribute(QLatin1String("style"), QLatin1String("display:none;"));
    // The number in the heading goes no higher than the number of paths there are.
    const int shown = qMin(backtraces->size(), texts.traceLimit);
    block.start(QLatin1String("p"));
    block.text(texts.largest);
    block.start(QLatin1String("a"));
    block.attribute(QLatin1String("class"), QLatin1String("text-with-tooltip"));
    block.attribute(QLatin1String("onmouseover"), QLatin1String("createTooltip('topZTooltip', '"),
                    Escaped{texts.topZ}, QLatin1String("');"));
    block.attribute(QLatin1String("onmousemove"), QLatin1String("moveTooltip('topZTooltip', event);"));
    block.attribute(QLatin1String("onmouseout"), QLatin1String("destroyTooltip('topZTooltip');"));
    block.text(shown < 2 ? texts.onePath : texts.paths.arg(shown));
    block.end();
    // Both placeholders are filled in one call, so a "%2" in a function's name is left alone.
    block.text(texts.at.arg(function ? *function : QString(), texts.onRankText));
    block.end();

    for (const BacktraceAllocations &path : *backtraces) {
        block.start(QLatin1String("div"));
        block.attribute(QLatin1String("class"), QLatin1String("backtrace-container"));
        block.start(QLatin1String("p"));
        // The count goes in first; the second arg() then fills the two placeholders that are left.
        block.text(texts.unfreed.arg(path.count).arg(
            path.count == 1 ? texts.allocation : texts.allocations,
            path.size == bytes ? bytesText : humanBytes(path.size)));
        block.end();
        // Set only offline and with a file index, which addSourceSnippets() needs to return any
        // rows.
        if (texts.snippets) {
            // Excerpts are built as nodes; written out at once.
            QList<QVariant> rows;
            rows.append(QVariant(QStringList{texts.function}));
            for (int f = 0; f < path.backtrace.size(); ++f)
                rows.append(QVariant(QVariantList{QStringLiteral("#%1 %2").arg(f).arg(path.backtrace.at(f))}));
            QDomElement t = table(addSourceSnippets(rows, true), QString());
            // Replaces the class "nested" that table() has given it, so this table looks like the
            // one written in the other branch.
            t.setAttribute(QStringLiteral("class"), QStringLiteral("backtrace"));
            block.node(t);
        } else {
            // The list table of the frames, one cell a row.
            block.start(QLatin1String("table"));
            block.attribute(QLatin1String("class"), QLatin1String("backtrace"));
            block.start(QLatin1String("thead"));
            block.start(QLatin1String("tr"));
            block.start(QLatin1String("th"));
            block.nbsp(texts.function);
            block.end();
            block.end();
            block.end();
            block.start(QLatin1String("tbody"));
            for (int f = 0; f < path.backtrace.size(); ++f) {
                block.start(QLatin1String("tr"));
                block.start(QLatin1String("td"));
                // "#<frame> <text>" with its blanks as no-break spaces.
                block.text(texts.frameNumber(f));
                block.entity(QLatin1String("#160"));
                block.nbsp(path.backtrace.at(f));
                block.end();
                block.end();
            }
            block.end();
            block.end();
        }
        block.end();
    }
    // Closes the block begun at the very start; finish() checks that no element is left open.
    block.end();
    block.finish();
}

void HtmlLog::leakReportNestExportDiv(const QString &csv)
{
    QDomElement link = elem(QStringLiteral("p"));
    link.setAttribute(QStringLiteral("id"), QStringLiteral("leakReportExportLink"));
    link.appendChild(text(i18n("Allocation data can also be ")));
    QDomElement exportLink = elemWithText(QStringLiteral("a"), i18n("exported to CSV format"));
    exportLink.setAttribute(QStringLiteral("class"), QStringLiteral("interactiveLink"));
    // The click hides the link, shows the container and selects the text, so it can be copied
    // straight away. The link's id, the container's and the text area's must match those set
    // below.
    exportLink.setAttribute(
        QStringLiteral("onclick"),
        QStringLiteral("document.getElementById('leakReportExportLink').style.display='none';"
                       "document.getElementById('leakReportExportContainer').style.display='inline';"
                       "document.getElementById('leakReportCsv').select();"));
    link.appendChild(exportLink);
    link.appendChild(text(QStringLiteral(".")));
    leakArea.appendChild(link);

    QDomElement container = elem(QStringLiteral("div"));
    container.setAttribute(QStringLiteral("id"), QStringLiteral("leakReportExportContainer"));
    container.setAttribute(QStringLiteral("style"), QStringLiteral("display:none; clear:both;"));
    QDomElement note = elemWithText(QStringLiteral("p"),
                                    i18n("The text area below contains allocation data in CSV "
                                         "format. This can be copy/pasted to a separate file or a "
                                         "spreadsheet program."));
    note.setAttribute(QStringLiteral("class"), QStringLiteral("note"));
    container.appendChild(note);
    QDomElement area = elem(QStringLiteral("div"));
    area.setAttribute(QStringLiteral("style"), QStringLiteral("width: 50%"));
    // The CSV goes in as a text node and is escaped on writing, so a "<" in a function name cannot
    // end the text area.
    QDomElement textarea = elemWithText(QStringLiteral("textarea"), csv);
    textarea.setAttribute(QStringLiteral("readonly"), QStringLiteral("readonly"));
    textarea.setAttribute(QStringLiteral("id"), QStringLiteral("leakReportCsv"));
    textarea.setAttribute(QStringLiteral("style"), QStringLiteral("width: 100%;"));
    textarea.setAttribute(QStringLiteral("rows"), 5);
    textarea.setAttribute(QStringLiteral("cols"), 120);
    area.appendChild(textarea);
    QDomElement dismiss = elemWithText(QStringLiteral("a"), i18n("Dismiss"));
    dismiss.setAttribute(QStringLiteral("class"), QStringLiteral("interactiveLink"));
    dismiss.setAttribute(QStringLiteral("style"), QStringLiteral("float:right;"));
    // The exact reverse of the export link: the container goes and the link returns.
    dismiss.setAttribute(
        QStringLiteral("onclick"),
        QStringLiteral("document.getElementById('leakReportExportContainer').style.display='none';"
                       "document.getElementById('leakReportExportLink').style.display='block';"));
    area.appendChild(dismiss);
    // The three elements float to the right and so stand in reverse order on the page: Select All,
    // the gap, then Dismiss.
    QDomElement gap = elem(QStringLiteral("div"));
    gap.setAttribute(QStringLiteral("style"), QStringLiteral("float:right; width:2%;"));
    gap.appendChild(document.createEntityReference(QStringLiteral("#160")));
    area.appendChild(gap);
    QDomElement selectAll = elemWithText(QStringLiteral("a"), i18n("Select All"));
    selectAll.setAttribute(QStringLiteral("class"), QStringLiteral("interactiveLink"));
    selectAll.setAttribute(QStringLiteral("style"), QStringLiteral("float:right;"));
    selectAll.setAttribute(QStringLiteral("onclick"),
                           QStringLiteral("document.getElementById('leakReportCsv').select();"));
    area.appendChild(selectAll);
    container.appendChild(area);
    leakArea.appendChild(container);
}

void HtmlLog::print(const LogLeaks *leaks)
{
    if (!leaks || leakArea.isNull())
        return;
    // A copy, because small locations are folded together in it below.
    QList<RankAllocations> ranks = leaks->getAllocationList();
    // Only the first rank's total is looked at, so the list has to come with its greatest leak
    // first.
    if (ranks.isEmpty() || ranks.first().totals.size == 0) {
        leakArea.appendChild(elemWithText(QStringLiteral("div"), i18n("No memory leaks found.")));
        return;
    }
    QDomElement note = elemWithText(
        QStringLiteral("p"),
        i18n("This report shows unfreed memory allocations when the program finished executing. "
             "Clicking an item in the bar chart below will show additional details about the "
             "allocations, including where they were allocated."));
    note.setAttribute(QStringLiteral("class"), QStringLiteral("note"));
    leakArea.appendChild(note);
    const int processes = leaks->totalNumProcs();
    // Negative numbers are raised to 0 before the conversion; as unsigned they would turn into
    // huge limits.
    leakReportNestTopX(uint(qMax(0, processes)), uint(qMax(0, leaks->rankLimit())),
                       uint(qMax(0, leaks->locationLimit())));

    QDomElement container = elem(QStringLiteral("div"));
    leakArea.appendChild(container);
    // The table's body takes one row for each rank. Its heading is a single blank, which only
    // fills the space next to the legend's heading.
    QDomElement barTable = table(false, toVariants({QStringLiteral(" ")}),
                                 QStringLiteral("LeakTable"), QString());
    container.appendChild(barTable);
    QDomElement bars = barTable.lastChild().toElement();
    leakReportNestTableLegendSpacer(container);

    // The reference for the threshold and for the bar widths, so bars of different ranks can be
    // compared by length.
    const quint64 largest = getLargestTotalMemoryLeakFromRanks(ranks);
    const quint64 threshold = quint64(leakTableSegmentTolerance() * double(largest));
    for (RankAllocations &rank : ranks)
        combineAllocationsSmallerThan(rank, threshold);

    QStringList names;
    // Gives each function name a number from 1 up, in order of first appearance. The number is the
    // size of the list after the name was added, so the first name gets 1 and 0 is left for
    // "Other". The same name has the same number, and so the same colour, in each rank.
    QHash<QString, int> classOf;
    bool other = false;
    for (const RankAllocations &rank : qAsConst(ranks)) {
        other = other || rank.others.count != 0;
        for (const FunctionAllocations &function : rank.functions) {
            if (classOf.contains(function.function))
                continue;
            names.append(function.function);
            classOf.insert(function.function, names.size());
        }
    }
    // The names and the class 0, counted whether or not the report shows "Other".
    const int segmentCount = names.size() + 1;

    QStringList rules;
    for (int k = 0; k < names.size(); ++k) {
        QColor colour;
        // Spreads the hues evenly round the colour circle: four names get 0, 0.25, 0.5 and 0.75.
        // With no names the loop does not run, so nothing is divided by zero.
        colour.setHsvF(double(k) / names.size(), 0.47, 0.83, 1.0);
        rules << QStringLiteral("div.LeakTableSegment%1 {background-color:%2;}").arg(k + 1).arg(colour.name());
    }
    rules << QStringLiteral("div.LeakTableSegment%1 {background-color:%2;}").arg(0).arg(otherColour);
    QDomElement style = elemWithText(QStringLiteral("style"), rules.join(QLatin1Char('\n')));
    style.setAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    // Called on the null root of a section this gives a null element, which leads to the second
    // branch below.
    const QDomElement head = root.firstChildElement(QStringLiteral("head"));
    // A section file has no head; its report carries its own colours.
    if (!head.isNull())
        root.firstChildElement(QStringLiteral("head")).appendChild(style);
    else
        leakArea.insertBefore(style, leakArea.firstChild());

    QDomElement legend = table(false, toVariants({i18n("Legend")}),
                               QStringLiteral("LeakTableLegend"), QString());
    QDomElement legendBody = legend.lastChild().toElement();
    for (int k = 0; k < names.size(); ++k)
        nestLegendRow(legendBody, text(names.at(k)), k + 1, segmentCount);
    // The legend has an "Other" row as soon as one rank has folded locations, and the rank loop
    // below goes by the same flag.
    if (other) {
        QDomElement label = elemWithText(QStringLiteral("a"), i18n("Other"));
        label.setAttribute(QStringLiteral("class"), QStringLiteral("text-with-tooltip"));
        giveTooltip(label, QStringLiteral("otherTooltip"), topYLocationsHtml(leaks->locationLimit()));
        nestLegendRow(legendBody, label, 0, segmentCount);
    }
    container.appendChild(legend);

    leakArea.appendChild(divSpacer());
    leakReportNestExportDiv(leaks->getCsv());
    leakArea.appendChild(divSpacer());
    // The call-path blocks of the ranks are gathered here, below the chart, and stay hidden until
    // their segment is clicked.
    QDomElement callPaths = elem(QStringLiteral("div"));
    callPaths.setAttribute(QStringLiteral("style"), QStringLiteral("clear:both;"));
    leakArea.appendChild(callPaths);

    // With nothing leaked anywhere but the first rank's own total, every
    // bar stays at its minimum width rather than dividing by zero.
    const auto share = [largest](quint64 bytes) {
        // Between 0 and 1. A rank's segments add up to its total, which is no greater than the
        // largest, so the longest bar just fills its cell.
        return largest == 0 ? 0.0f : float(bytes) / float(largest);
    };
    const LeakTexts texts(leaks->traceLimit(), filesIndex && OfflineSupport::isOffline(),
                          segmentCount);
    // The tooltip's name part, by class number, escaped once.
    QVector<QString> tooltipSuffixes(segmentCount);
    // Entry 0 stays empty; the "Other" segment has no function name and does not look here.
    for (int k = 0; k < names.size(); ++k)
        tooltipSuffixes[k + 1]
            = escapedAttribute(scriptString(QLatin1Char(' ') + HtmlUtil::h(names.at(k))));
    for (const RankAllocations &rank : qAsConst(ranks)) {
        QDomElement row = elem(QStringLiteral("tr"));
        bars.appendChild(row);
        if (processes > 1) {
            row.appendChild(elemWithText(QStringLiteral("td"), i18n("Rank")));
            row.appendChild(elemWithText(QStringLiteral("td"), QStringLiteral("%1:").arg(rank.rank)));
        }
        const QString total = humanBytes(rank.totals.size);
        // Number and unit go into separate cells so that the numbers line up. Without a blank,
        // left(-1) returns the whole text and the unit stays empty.
        const int blank = total.indexOf(QLatin1Char(' '));
        QDomElement number = elemWithText(QStringLiteral("td"), total.left(blank));
        number.setAttribute(QStringLiteral("style"), QStringLiteral("text-align:right;"));
        row.appendChild(number);
        QDomElement unit = elemWithText(QStringLiteral("td"), blank < 0 ? QString() : total.mid(blank + 1));
        unit.setAttribute(QStringLiteral("style"), QStringLiteral("text-align:left;"));
        row.appendChild(unit);
        QDomElement bar = elem(QStringLiteral("div"));
        // A flex box keeps the segments in one line even when the minimum widths add up to more
        // than the bar.
        bar.setAttribute(QStringLiteral("style"), QStringLiteral("display:flex;"));
        QDomElement barCell = td(bar);
        barCell.setAttribute(QStringLiteral("style"), QStringLiteral("width:100%;"));
        row.appendChild(barCell);
        // A rank's segments as one node of markup, its call-path blocks as
        // another.
        QString segments;
        QString blocks;
        for (const FunctionAllocations &function : rank.functions) {
            // Found for each name here, because the numbers were given out from these same folded
            // lists.
            const int classNumber = classOf.value(function.function);
            writeLeakSegment(segments, &blocks, texts, share(function.size), function.size,
                             classNumber, rank.rank, processes,
                             &function.backtraces, &function.function,
                             &tooltipSuffixes.at(classNumber));
        }
        // If one rank has an "Other" share, each rank gets that segment, even of size 0, and it
        // comes last in the bar. It has no call paths, hence the null pointers.
        if (other)
            writeLeakSegment(segments, nullptr, texts, share(rank.others.size), rank.others.size,
                             0, rank.rank, processes, nullptr, nullptr, nullptr);
        if (!segments.isEmpty())
            bar.appendChild(markup(segments));
        if (!blocks.isEmpty())
            callPaths.appendChild(markup(blocks));
    }
}
