#include "debugger/logbook/ui/htmllog.h"

#include "common/projectfiles/filetypes.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/fileutil.h"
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

#include <algorithm>
#include <iterator>
#include <vector>

// The resources live in the static resources library; naming their
// registrations here makes the linker keep them.
static void initReportResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(kiv);
        Q_INIT_RESOURCE(reportlibs);
        return true;
    }();
    Q_UNUSED(registered)
}

const QString HtmlLog::MESSAGES = QStringLiteral("messages");
const QString HtmlLog::TRACEPOINTS = QStringLiteral("tracepoints");
const QString HtmlLog::LEAKS = QStringLiteral("leaks");
const QString HtmlLog::OUTPUT = QStringLiteral("output");

namespace {

const QString doctype = QStringLiteral(
    "html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"");
const QString xhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");
const QString escapedHyphens = QStringLiteral("&hyphen;&hyphen;");
const QString cdataStart = QStringLiteral("/* <![CDATA[ */");
const QString cdataEnd = QStringLiteral("/* ]]> */");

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

HtmlLog::HtmlLog(QObject *parent, const QString &title, const QString &subtitle, bool leaks)
    : FileOfflineLog(parent)
    , document(doctype)
    , leaks(leaks)
{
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
    prettifyStyle.appendChild(elem(QString::fromLatin1(resources[0].placeholder)));
    head.appendChild(prettifyStyle);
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
    body.setAttribute(QStringLiteral("onload"), QStringLiteral("prettyPrint()"));
    root.appendChild(body);
    body.appendChild(elemWithText(QStringLiteral("h2"), title));
    body.appendChild(elemWithText(QStringLiteral("h3"), subtitle));
    QDomElement own = script();
    own.appendChild(elem(QString::fromLatin1(resources[4].placeholder)));
    body.appendChild(own);
}

HtmlLog::~HtmlLog()
{
    close();
}

void HtmlLog::close()
{
    FileOfflineLog::close();
}

QString HtmlLog::toString() const
{
    const QString serialised = document.toString(0);
    if (root.isNull())
        return serialised;
    initReportResources();

    // Every placeholder's places first, then one pass that copies the text
    // and puts each resource in; a report of many megabytes is copied once.
    struct Hit
    {
        int position;
        int length;
        int resource;
    };
    std::vector<Hit> hits;
    QString texts[std::size(resources)];
    for (int r = 0; r < int(std::size(resources)); ++r) {
        const QString placeholder
            = QLatin1Char('<') + QLatin1String(resources[r].placeholder) + QLatin1String("/>");
        texts[r] = cdataStart + FileUtil::readAll(QString::fromLatin1(resources[r].path))
                   + cdataEnd;
        for (int at = serialised.indexOf(placeholder); at >= 0;
             at = serialised.indexOf(placeholder, at + placeholder.size()))
            hits.push_back({at, int(placeholder.size()), r});
    }
    std::sort(hits.begin(), hits.end(),
              [](const Hit &a, const Hit &b) { return a.position < b.position; });

    qsizetype size = serialised.size();
    for (const Hit &hit : hits)
        size += texts[hit.resource].size() - hit.length;
    QString result;
    result.reserve(size);
    int from = 0;
    for (const Hit &hit : hits) {
        result.append(QStringView(serialised).mid(from, hit.position - from));
        result.append(texts[hit.resource]);
        from = hit.position + hit.length;
    }
    result.append(QStringView(serialised).mid(from));
    return result;
}

void HtmlLog::addDataSection(QString &data)
{
    data.replace(QStringLiteral("--"), escapedHyphens);
    if (root.isNull())
        return;
    root.appendChild(document.createComment(data));
}

void HtmlLog::getData(QString &data)
{
    data.replace(escapedHyphens, QStringLiteral("--"));
}

bool HtmlLog::isExtensionSupported(const QString &suffix)
{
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
    return QStringLiteral("%1-%2.%3").arg(path.left(path.size() - suffix.size() - 1), key, suffix);
}

QString HtmlLog::sectionFilename(const QString &key)
{
    return sectionFilename(QFileInfo(getFileName()), key);
}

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

QDomElement HtmlLog::tr(QDomNode &parent, int *count, bool numbered)
{
    QDomElement row = elem(QStringLiteral("tr"));
    parent.appendChild(row);
    if (*count % 2 == 0)
        row.setAttribute(QStringLiteral("class"), QStringLiteral("diff"));
    ++*count;
    if (numbered) {
        const QString n = QString::number(*count);
        QDomElement a = elem(QStringLiteral("a"));
        a.setAttribute(QStringLiteral("name"), QStringLiteral("message-") + n);
        a.setAttribute(QStringLiteral("href"), QStringLiteral("#message-") + n);
        a.setAttribute(QStringLiteral("class"), QStringLiteral("unstyled-link"));
        a.appendChild(text(n));
        row.appendChild(td(a));
    }
    return row;
}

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
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            parent.appendChild(document.createEntityReference(QStringLiteral("#160")));
        else
            parent.appendChild(this->text(QString(c)));
    }
}

QDomElement HtmlLog::divSpacer()
{
    QDomElement div = elem(QStringLiteral("div"));
    div.setAttribute(QStringLiteral("style"), QStringLiteral("clear: both;"));
    div.appendChild(document.createEntityReference(QStringLiteral("#160")));
    return div;
}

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
    QDomElement t = table(true, toVariants(headers), QStringLiteral("toplevel"), id);
    nest(t);
    return t.lastChild().toElement();
}

QDomElement HtmlLog::table(const QList<QStringList> &rows)
{
    QList<QVariant> values;
    values.reserve(rows.size());
    for (const QStringList &row : rows)
        values.append(QVariant(toVariants(row)));
    return table(values, QString());
}

QDomElement HtmlLog::prettyprint(const QString &source, int firstLine, bool fortran)
{
    QString cssClass = QStringLiteral("prettyprint");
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
    if (numbered)
        headRow.appendChild(elemWithText(QStringLiteral("th"), i18n("#")));
    for (const QVariant &value : header) {
        QDomElement th = elem(QStringLiteral("th"));
        print(th, value);
        headRow.appendChild(th);
    }
    head.appendChild(headRow);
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
    QDomElement t = table(false, header, QStringLiteral("nested"), id);
    QDomElement tbody = t.lastChild().toElement();
    for (int r = 1; r < rows.size(); ++r) {
        const QList<QVariant> cells = rows.at(r).toList();
        if (cells.isEmpty())
            continue;
        QDomElement row = elem(QStringLiteral("tr"));
        tbody.appendChild(row);
        bool bold = false;
        bool italic = false;
        int first = 0;
        for (; first < cells.size(); ++first) {
            const QVariant &marker = cells.at(first);
            if (marker.userType() == QMetaType::QFont) {
                const QFont font = marker.value<QFont>();
                bold = font.weight() > QFont::Medium;
                italic = font.style() != QFont::StyleNormal;
            } else if (marker.userType() == QMetaType::QColor) {
                row.setAttribute(QStringLiteral("style"),
                                 QStringLiteral("color:%1").arg(marker.value<QColor>().name()));
            } else {
                break;
            }
        }
        bool crashed = false;
        for (int c = first; stacks && !crashed && c < cells.size(); ++c)
            crashed = cells.at(c).toString().trimmed().startsWith(QLatin1String("* "));
        for (int c = first; c < cells.size(); ++c) {
            QDomElement cell = elem(QStringLiteral("td"));
            row.appendChild(cell);
            if (stacks && !cells.at(c).toString().isEmpty())
                cell.setAttribute(QStringLiteral("class"), crashed
                                                                ? QStringLiteral("toggle-row crashed")
                                                                : QStringLiteral("toggle-row"));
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
    outputArea = elem(QStringLiteral("div"));
    outputArea.setAttribute(QStringLiteral("style"), QStringLiteral("font-family:monospace"));
    outputArea.setAttribute(QStringLiteral("id"), QStringLiteral("output_div"));
    nest(outputArea);
}

void HtmlLog::printLeakReport()
{
    nest(elemWithText(QStringLiteral("h3"), i18n("Memory Leak Report")));
    leakArea = elem(QStringLiteral("div"));
    nest(leakArea);
}

void HtmlLog::print(const LogMessage *message)
{
    // A section never started has no container to print into.
    if (!message || messageRows.isNull())
        return;
    QDomElement row = tr(messageRows, &messageRowCount, true);

    QDomElement type;
    if (message->icon().isNull()) {
        type = td(text(QString()));
    } else {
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

void HtmlLog::print(const LogStop *stop)
{
    print(static_cast<const LogMessage *>(stop));
}

void HtmlLog::print(const TracepointResponse *tracepoint)
{
    if (!tracepoint || tracepointRows.isNull())
        return;
    QDomElement row = tr(tracepointRows, &tracepointRowCount, true);
    const BreakpointModel *model = BreakpointModel::getInstance();
    const QString name
        = model ? model->getDisplayText(tracepoint->id()) : QString::number(tracepoint->id());
    QDomElement values = elem(QStringLiteral("td"));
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
    if (line.channel == OutputResponse::Error)
        style += QStringLiteral("color:red; ");
    QDomElement block = elem(QStringLiteral("div"));
    block.setAttribute(QStringLiteral("style"), style);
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
    QDomElement block = elem(QStringLiteral("span"));
    block.setAttribute(QStringLiteral("style"), style);
    print(block, output->printable());
    outputArea.appendChild(block);
}

QList<QVariant> HtmlLog::addSourceSnippets(const QList<QVariant> &rows, bool withPreview)
{
    QList<QVariant> result;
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
        cells.append(QVariant::fromValue(sourceSnippet(location, withPreview)));
        result.append(QVariant(cells));
    }
    return result;
}

QDomElement HtmlLog::sourceSnippet(const QVariant &location, bool withPreview)
{
    // "... (file:line)": the text between the last parentheses.
    const QString text = location.toString();
    const int open = text.lastIndexOf(QLatin1Char('('));
    int close = text.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        close = text.size();
    const int start = open < 0 ? 0 : open + 1;
    const QStringList parts = text.mid(start, qMax(0, close - start)).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return elem(QStringLiteral("div"));
    bool ok = false;
    const int line = parts.at(1).toInt(&ok);
    if (!ok)
        return elem(QStringLiteral("div"));
    const QString path = filesIndex->getLocalPath(parts.at(0), ProjectFilesIndex::DoNotAdd,
                                                  ProjectFilesIndex::SearchFilesystem);
    if (path.isEmpty())
        return elem(QStringLiteral("div"));
    if (!filesIndex->isFileCached(path) && !filesIndex->readAndCacheFile(path)
        && !filesIndex->isFileCached(path))
        return elem(QStringLiteral("div"));
    QStringList lines = filesIndex->getCachedFileContent(path);
    // The cache keeps the empty part after a final line break; it is no
    // line of the file, so no frame can stand on it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const int count = lines.size();
    if (line < 1 || line > count)
        return elem(QStringLiteral("div"));

    const int first = qMax(1, line - 3);
    const int last = qMin(count, line + 3);
    const QString excerpt
        = QLatin1Char('\n') + lines.mid(first - 1, last - first + 1).join(QLatin1Char('\n'));
    const int kind = FileTypes::checkFileType(path, false);
    const bool fortran = kind == FileTypes::FixedFormFortran || kind == FileTypes::FreeFormFortran
                         || kind == FileTypes::FixedFormCoarrayFortran
                         || kind == FileTypes::FreeFormCoarrayFortran;
    QDomElement snippet = prettyprint(excerpt, first, fortran);
    if (!withPreview)
        return snippet;
    QDomElement preview = prettyprint(lines.at(line - 1).trimmed(), -1, fortran);
    preview.setAttribute(QStringLiteral("class"),
                         QStringLiteral("source-preview ") + preview.attribute(QStringLiteral("class")));
    return toggle(preview, snippet, HtmlOptions());
}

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
        const bool changed = tag.contains(LogData::TAG_CHANGED);
        const bool differs = tag.contains(LogData::TAG_DIFFER);
        QList<QVariant> row;
        if (changed) {
            row.append(QFont(QString(), -1, QFont::Bold, differs));
            row.append(QColor(Qt::darkBlue));
        } else if (differs) {
            row.append(QFont(QString(), -1, QFont::Normal, true));
            row.append(QColor(Qt::darkGreen));
        }
        row.append(it.key());
        row.append(QVariant(values));
        rows.append(QVariant(row));
    }
    return rows;
}

QVariant HtmlLog::constructVariablesContent(const QString &label,
                                            const QMap<QString, QVariant> &variables, int row)
{
    if (variables.isEmpty())
        return QString();
    const QString id = QStringLiteral("stack_%2_row_%1").arg(row).arg(stackCounter);
    return QVariant::fromValue(
        toggle(text(label), table(toVariablesTable(variables), id), HtmlOptions()));
}

namespace {

const VariableOfflineMap *capturedTree(const QVariant &value)
{
    const QList<QVariant> values = value.toList();
    if (values.size() < 4 || values.at(3).userType() != qMetaTypeId<VariableOfflineMap>())
        return nullptr;
    return static_cast<const VariableOfflineMap *>(values.at(3).constData());
}

} // namespace

QDomElement HtmlLog::toRegistersTable(QDomElement table, const QMap<QString, QVariant> &variables)
{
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
            if (entry.second.toList().isEmpty()) {
                print(value, entry.second.value());
            } else {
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
    for (int i = 0; i < 3; ++i)
        row.appendChild(td(text(QString())));
    QDomElement currentStack = elem(QStringLiteral("pre"));
    QDomElement content = elemWithText(QStringLiteral("div"), i18n("Additional Information"));

    storeVariablesForStack(data);
    const bool frameVariables = data.contains(LogData::VariablesForStacks);
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        const LogData &snapshot = it.value();
        switch (it.key()) {
        case LogData::Stacks: {
            const QString id = QStringLiteral("stack_%1").arg(++stackCounter);
            QList<QVariant> rows = snapshot.data().toList();
            if (filesIndex)
                rows = addSourceSnippets(rows, true);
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
            toRegistersTable(evaluations, variables);
            break;
        }
        default:
            break;
        }
    }
    row.appendChild(td(content));
}
