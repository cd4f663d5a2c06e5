#pragma once

#include "debugger/logbook/fileofflinelog.h"
#include "debugger/logbook/logdata.h"
#include "debugger/values/rankallocations.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFlags>
#include <QMetaType>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class LogLeaks;
class LogMessage;
class LogOutput;
class LogRawOutput;
class LogStop;
class QFileInfo;
class QPixmap;
class TracepointResponse;
class VariableOfflineMap;

// A logbook as one XHTML 1.0 Transitional report, built in memory as a DOM
// tree and serialised on toString(). The full form:
//   <?xml version="1.0" encoding="utf-8"?>
//   <!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "...">
//   <html xmlns="http://www.w3.org/1999/xhtml" xml:lang="en">
//     <head> meta, styles and scripts (inlined resources), title, style sheet </head>
//     <body onload="prettyPrint()"> h2 title, h3 subtitle, script, sections... </body>
//     <!-- the logbook XML, "--" escaped -->
//   </html>
// A null title gives the body-only form (section files and fragments): an
// empty "body" and nothing else. The scripts and the highlighter's styles
// are placeholders in the tree and are put in, as CDATA inside comments,
// only when serialised, so the tree stays small. For the same reason the
// leak report holds each rank's bar segments and call paths as markup
// written ahead (a processing instruction the writer puts in as it
// stands): write the document with toString(), never QDomDocument's own.
//
// It prints nothing itself when an event arrives: its subclasses decide
// which events reach which section; other code uses it as a builder.
class HtmlLog : public FileOfflineLog
{
    Q_OBJECT

public:
    enum HtmlOption { BreakBefore = 1, StartExpanded = 2 };
    Q_DECLARE_FLAGS(HtmlOptions, HtmlOption)

    // Section keys: navigation links and section file names.
    static const QString MESSAGES;
    static const QString TRACEPOINTS;
    static const QString LEAKS;
    static const QString OUTPUT;

    HtmlLog(QObject *parent, const QString &title, const QString &subtitle, bool leaks);
    // The complete report of the file with its section logs: complete,
    // tracepoints, messages, leaks (only with leaks) and output, each with
    // the parent; the caller opens them before the first event and
    // deletes them at the end.
    static QList<HtmlLog *> create(const QFileInfo &file, QObject *parent, bool leaks);
    // One file written whole when the log ends, under a hidden name beside
    // the target until then.
    static HtmlLog *createCompleteHtmlLog(const QFileInfo &file, QObject *parent,
                                          const QString &title, const QString &subtitle,
                                          bool leaks);
    ~HtmlLog() override;

    void close() override;
    QString toString() const override;
    // One node as toString() writes it, so well-formed whatever its text
    // holds (control characters, characters beyond the basic plane).
    static QString serialised(const QDomNode &node);

    // Embeds the text as a comment after the body; escapes "--" in the
    // caller's string, and "&hyphen;" too where the text holds it, so that
    // any text reads back as it was. getData undoes the escaping in place.
    void addDataSection(QString &data);
    static void getData(QString &data);

    // "html" or "htm", in any case.
    static bool isExtensionSupported(const QString &suffix);
    // "<path less suffix>-<key>.<suffix>".
    static QString sectionFilename(const QFileInfo &file, const QString &key);
    virtual QString sectionFilename(const QString &key);

    // Links to each section: to the end of its file when toFiles, else to
    // its anchor in this document. A null id sets none.
    void printNavigationBar(const QString &id, bool toFiles);

    // Building blocks: new nodes of this document, detached unless said.
    QDomElement elem(const QString &tag);
    QDomText text(const QString &text);
    QDomElement elemWithText(const QString &tag, const QString &text);
    static QString i18n(const char *text);
    QDomElement script();
    static QString stylesheet();
    void nest(QDomNode &parent, const QDomNode &child);
    // Appends to the body.
    void nest(const QDomNode &node);
    QDomElement br();
    QDomElement link(const QString &href);
    QDomElement anchor(const QString &name);
    QDomElement td(const QDomNode &child);
    // Appends a row to the parent: every other row, the first included, is
    // shaded ("diff"); numbered rows lead with a self-linking anchor.
    QDomElement tr(QDomNode &parent, int *count, bool numbered);
    // The PNG picture inline, as a data URL.
    QDomElement img(const QPixmap &pixmap, const QString &alt);
    // Appends the text with each blank a no-break space.
    void nbsp(QDomNode &parent, const QString &text);
    QDomElement divSpacer();
    // Appends the non-empty lines of the text with a "br" between them.
    void print(QDomElement &parent, const QString &text);
    QDomElement toggle(const QDomNode &label, const QDomNode &content, HtmlOptions options);
    QDomElement toggle(const QString &label, const QDomNode &content, HtmlOptions options);
    // A numbered top-level table appended to the body; returns its "tbody".
    QDomElement table(const QStringList &headers, const QString &id);
    QDomElement table(const QList<QStringList> &rows);
    // A "pre" for the highlighter; a first line of -1 numbers no lines.
    QDomElement prettyprint(const QString &source, int firstLine, bool fortran);

    // Table builders over values. The skeleton: optional "#" head cell,
    // one head cell per header value, an empty "tbody" last.
    QDomElement table(bool numbered, const QList<QVariant> &header, const QString &cssClass,
                      const QString &id);
    static QList<QVariant> toVariants(const QStringList &strings);
    // Lists item by item, each followed by a blank; pixmaps as sparkline
    // pictures (null ones add nothing); DOM elements as themselves; the
    // rest as text with no-break spaces.
    void print(QDomNode &node, const QVariant &value);
    // A "nested" table of a row list: element 0 the header, each further
    // element a list of cells led by optional QFont and QColor markers.
    QDomElement table(const QList<QVariant> &rows, const QString &id);

private:
    QDomElement nestedTable(const QList<QVariant> &rows, const QString &id, bool stacks);
    QDomElement sourceSnippet(const QVariant &location, bool withPreview);

public:

    // Sections, each started once and appended to the body in the order
    // started: a heading and an empty container the print operations fill.
    void printMessageTable();
    void printTracepointsTable();
    void printOutputDiv();
    void printLeakReport();
    // A numbered row of the messages table: type icon, time, processes and
    // the text with its details as a toggle. A stop prints as its message.
    void print(const LogMessage *message);
    void print(const LogStop *stop);
    // A numbered row of the tracepoints table: time, tracepoint, processes
    // and the recorded values with their sparklines.
    void print(const TracepointResponse *tracepoint);
    // A block of the output area; the error channel in red.
    void print(const LogOutput *output);
    void print(const LogRawOutput *output);

    // The nested table of a stacks snapshot: every non-empty cell is a
    // "toggle-row" (click to open the row's toggles), and in a row with a
    // cell beginning "* " (the crashed frame) also "crashed".
    QDomElement stacksTable(const QList<QVariant> &rows, const QString &id);
    // The rows with a "Source" column: an excerpt of three lines either
    // side of the "(file:line)" the last cell names, read through the files
    // index (collapsed behind a one-line preview when asked); an empty "div"
    // where there is none. Without an index, an empty list.
    QList<QVariant> addSourceSnippets(const QList<QVariant> &rows, bool withPreview);

    // Name and value rows of a variables mapping, "$" names left out; a
    // changed value bold dark blue, a differing one italic dark green.
    QList<QVariant> toVariablesTable(const QMap<QString, QVariant> &variables);
    // The variables of one stack frame row, collapsed behind its label,
    // with the id "stack_<stack table>_row_<row>"; empty without variables.
    QVariant constructVariablesContent(const QString &label,
                                       const QMap<QString, QVariant> &variables,
                                       int row) override;
    // Appends, after the table's body, one row per top-level member of each
    // "$" register's captured tree; members open level by level.
    QDomElement toRegistersTable(QDomElement table, const QMap<QString, QVariant> &variables);
    QList<QDomElement> nestedRegister(const QString &id, const VariableOfflineMap &tree);

    // A set of snapshots as one numbered row of the messages table: stacks
    // (with sources and frame variables), current stack, locals and
    // evaluations in collapsible blocks under "Additional Information".
    void print(const QMap<LogData::Type, LogData> &data);

    // A memory leak report into the leak area: a bar per rank whose
    // segments are its allocation locations (small ones folded into a grey
    // "Other"), a legend, the CSV for copying and hidden call-path blocks a
    // click on a segment shows.
    void print(const LogLeaks *leaks);
    void leakReportNestTopX(uint processes, uint rankLimit, uint locationLimit);
    void leakReportNestTableLegendSpacer(QDomElement &container);
    void nestLegendRow(QDomElement &legendBody, const QDomNode &label, int classNumber,
                       int segmentCount);
    // The three optional arguments are left out for the Other segment.
    void nestFunctionBarAndStacksTable(QDomElement &bar, int segmentCount, float width,
                                       quint64 bytes, int classNumber, int rank, int processes,
                                       int traceLimit,
                                       const QVector<BacktraceAllocations> *backtraces = nullptr,
                                       const QString *function = nullptr,
                                       QDomElement *callPaths = nullptr);
    static void giveGreySegmentsOnHover(QDomElement &element, int classNumber, int segmentCount);
    // The id and the HTML go into single-quoted script strings: escaped.
    static void giveTooltip(QDomElement &element, const QString &id, const QString &html);
    // The same with both already escaped.
    static void giveScriptTooltip(QDomElement &element, const QString &quotedId,
                                  const QString &quotedHtml);
    static void concatenateAttribute(QDomElement &element, const QString &name,
                                     const QString &text);
    void leakReportNestExportDiv(const QString &csv);
    // LEAK_REPORT_MIN_SEGMENT percent as a fraction, 0.01 by default; a
    // negative setting counts as 0.
    static double leakTableSegmentTolerance();
    static QString topYLocationsHtml(int locationLimit);
    static quint64 getLargestTotalMemoryLeakFromRanks(const QList<RankAllocations> &ranks);
    static void combineAllocationsSmallerThan(RankAllocations &rank, quint64 threshold);

    QDomDocument &getDocument() { return document; }
    QDomElement getBody() const { return body; }
    bool hasLeaks() const { return leaks; }

protected:
    QDomDocument document;
    QDomElement root;
    QDomElement body;
    QDomElement messageRows;
    int messageRowCount = 0;
    QDomElement tracepointRows;
    int tracepointRowCount = 0;
    QDomElement outputArea;
    QDomElement leakArea;
    bool leaks;
    // Message rows as markup (see markup()), for a log that never reads
    // its rows back as nodes.
    bool rowsAsMarkup = false;
    int stackCounter = 0;
    int localsCounter = 0;

private:
    struct LeakTexts;
    // Markup written ahead as text, as one node that toString() writes as
    // it stands. Relies on Qt's default policy for invalid data (accept),
    // under which the data is kept whatever it holds.
    QDomProcessingInstruction markup(const QString &text);
    void printMessageMarkup(const LogMessage *message);
    // One segment of a rank's bar, and its call-path block, appended to
    // the texts as markup; the tooltip's name part already escaped, if
    // given.
    void writeLeakSegment(QString &bar, QString *callPaths, const LeakTexts &texts, float width,
                          quint64 bytes, int classNumber, int rank, int processes,
                          const QVector<BacktraceAllocations> *backtraces, const QString *function,
                          const QString *tooltipSuffix);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(HtmlLog::HtmlOptions)

// Table cells may hold elements built earlier (snippets, toggles).
Q_DECLARE_METATYPE(QDomElement)
