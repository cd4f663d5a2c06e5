#include "debugger/logbook/ui/tracepointlogmodel.h"

#include "common/config/nomenclature.h"
#include "common/protocol/protocolconstants.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/logtracepoints.h"
#include "debugger/logbook/ui/htmllog.h"
#include "debugger/responses/tracepointresponse.h"
#include "debugger/responses/tracepointsresponse.h"
#include "debugger/variables/variablesparkline.h"

#include <QApplication>
#include <QPixmap>
#include <QRegExp>
#include <QRegularExpression>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTextStream>
#include <QTimer>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>

namespace {

// The report of one export: the document is written to the open file when
// the report goes, before its base closes the file.
class ExportHtmlLog : public HtmlLog
{
public:
    explicit ExportHtmlLog(const QDateTime &sessionStart)
        : HtmlLog(nullptr, TracepointLogModel::tr("Tracepoint Log"),
                  TracepointLogModel::tr("Tracepoint Log"), false)
    {
        startTime = sessionStart;
    }
    ~ExportHtmlLog() override
    {
        if (isOpen())
            stream << toString();
    }
};

// What the response factory would have made a tracepoints answer of: one
// read without fault under that name, in no namespace but the debugger's.
bool isTracepointsAnswer(const QString &name, const QString &ns)
{
    return name == TRACEPOINTS && (ns.isEmpty() || ns == QLatin1String("kiv"));
}

bool isTracepointsAnswer(const TracepointsResponse *answer)
{
    return answer && !answer->isNull()
        && isTracepointsAnswer(answer->getResponseName(), answer->getResponseNamespace());
}

// The decimal digits of n, and its sign.
int decimalSize(qint64 n)
{
    quint64 u = n < 0 ? 0u - quint64(n) : quint64(n);
    int size = n < 0 ? 2 : 1;
    while (u >= 10) {
        u /= 10;
        ++size;
    }
    return size;
}

// n in decimal, as QString::number writes it, onto the text: the first
// filter change over a long log writes two numbers for every row.
void appendDecimal(QString &text, qint64 n)
{
    QChar digits[24];
    QChar *const end = digits + 24;
    QChar *first = end;
    quint64 u = n < 0 ? 0u - quint64(n) : quint64(n);
    do {
        *--first = QLatin1Char(char('0' + u % 10));
        u /= 10;
    } while (u != 0);
    if (n < 0)
        *--first = QLatin1Char('-');
    text.append(first, int(end - first));
}

} // namespace

TracepointLogModel::TracepointLogModel(MainGUI *controller, QObject *parent)
    : QAbstractTableModel(parent)
    , mController(controller)
    , mHits(std::make_unique<TracepointsResponse>())
{
    // Rank sets travel through queued signals under this name too.
    qRegisterMetaType<CompactSet<int>>("ProcessSet");
}

TracepointLogModel::~TracepointLogModel() = default;

void TracepointLogModel::setSessionStartTimeSource(std::function<QDateTime()> source)
{
    mSessionStartTime = std::move(source);
}

int TracepointLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRowCount;
}

int TracepointLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

void TracepointLogModel::setTextFilter(QSortFilterProxyModel *filter)
{
    mTextFilter = filter;
}

QSortFilterProxyModel *TracepointLogModel::textFilter() const
{
    return mTextFilter.data();
}

CompactSet<int> TracepointLogModel::procsForRow(int row) const
{
    if (row < 0 || row >= mRowCount)
        return CompactSet<int>();
    return mHits->lines().at(row)->getNodeIds();
}

QString TracepointLogModel::tracepointText(const TracepointResponse &hit) const
{
    if (const SimpleBreakpoint *tracepoint = SimpleBreakpoint::getById(hit.id()))
        return tracepoint->getDisplayText();
    QString text;
    text.reserve(decimalSize(hit.id()));
    appendDecimal(text, hit.id());
    return text;
}

const QString &TracepointLogModel::rankWord(bool plural) const
{
    // Looked up once per event-loop turn: a filter change writes the
    // processes of every row in one turn, and the session's words change
    // only between turns.
    if (!mRankWordsKept) {
        mRankWords[0] = Nomenclature::rank(false, false, false, true);
        mRankWords[1] = Nomenclature::rank(false, true, false, true);
        mRankWordsKept = true;
        QTimer::singleShot(0, const_cast<TracepointLogModel *>(this),
                           [this] { mRankWordsKept = false; });
    }
    return mRankWords[plural ? 1 : 0];
}

// "3, ranks 0-2"
QString TracepointLogModel::processesText(const TracepointResponse &hit) const
{
    // Written in one block of its own size: the first filter change writes
    // it for every row.
    const CompactSet<int> &ranks = hit.getNodeIds();
    const qint64 count = ranks.totalSize();
    const QString &word = rankWord(count != 1);
    const QString list = ranks.toString(false);
    QString text;
    text.reserve(decimalSize(count) + 3 + word.size() + list.size());
    appendDecimal(text, count);
    text += QLatin1String(", ");
    text += word;
    text += QLatin1Char(' ');
    text += list;
    return text;
}

QVariant TracepointLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mRowCount)
        return QVariant();
    const TracepointResponse &hit = *mHits->lines().at(index.row());
    const int column = index.column();

    if (role == Qt::UserRole)
        return column == ProcessesColumn ? QVariant::fromValue(hit.getNodeIds()) : QVariant();
    if (role == Qt::ToolTipRole)
        return textFromLists(variableLists(hit.variables(), VariableListFlags::None), true);
    if (role == LineRole)
        return lineText(index.row());
    if (role != Qt::DisplayRole)
        return QVariant();

    const QPair<int, int> key(index.row(), column);
    const auto cached = mDisplayCache.constFind(key);
    if (cached != mDisplayCache.constEnd())
        return cached.value();
    QVariant value;
    switch (column) {
    case TracepointColumn:
        value = tracepointText(hit);
        break;
    case ProcessesColumn:
        value = processesText(hit);
        break;
    case ValuesColumn: {
        int flags = VariableListFlags::RoundedLabels;
        if (hit.getNodeIds().totalSize() > 1)
            flags |= VariableListFlags::Sparklines;
        value = variableLists(hit.variables(), VariableListFlags::Value(flags));
        break;
    }
    default:
        break;
    }
    mDisplayCache.insert(key, value);
    return value;
}

QString TracepointLogModel::lineText(int row) const
{
    if (row < mLineCache.size() && !mLineCache.at(row).isNull())
        return mLineCache.at(row);
    // The line is the cells' texts; a cell already shown gives its cached
    // value, the others are written straight from the hit, so the first
    // filter change over a long log makes no display lists, no sparkline
    // pictures and no cached cells it would not show.
    const TracepointResponse &hit = *mHits->lines().at(row);
    const auto cachedCell
        = [this, row](int column) { return mDisplayCache.constFind(qMakePair(row, column)); };
    QString line;
    auto cell = cachedCell(ValuesColumn);
    if (cell != mDisplayCache.constEnd()) {
        const auto values = cell;
        cell = cachedCell(TracepointColumn);
        const QString tracepoint
            = cell != mDisplayCache.constEnd() ? cell.value().toString() : tracepointText(hit);
        cell = cachedCell(ProcessesColumn);
        const QString processes
            = cell != mDisplayCache.constEnd() ? cell.value().toString() : processesText(hit);
        line = tracepoint + QLatin1Char(' ') + processes + QLatin1Char(' ');
        for (const QVariant &variable : values.value().toList()) {
            for (const QVariant &item : variable.toList()) {
                if (item.type() == QVariant::String)
                    line += item.toString() + QLatin1Char(' ');
            }
        }
    } else {
        // Every piece measured first, so that the line is made in one block
        // of its own size; the numbers, the rank word and the labels are
        // written straight into it, as the cells would show them.
        const CompactSet<int> ranks = hit.getNodeIds();
        const qint64 count = ranks.totalSize();
        cell = cachedCell(TracepointColumn);
        QString tracepoint;
        bool tracepointById = false;
        if (cell != mDisplayCache.constEnd())
            tracepoint = cell.value().toString();
        else if (const SimpleBreakpoint *known = SimpleBreakpoint::getById(hit.id()))
            tracepoint = known->getDisplayText();
        else
            tracepointById = true;
        cell = cachedCell(ProcessesColumn);
        QString processes;
        const QString *word = nullptr;
        QString list;
        int processesSize = 0;
        if (cell != mDisplayCache.constEnd()) {
            processes = cell.value().toString();
            processesSize = processes.size();
        } else {
            word = &rankWord(count != 1);
            list = ranks.toString(false);
            processesSize = decimalSize(count) + 3 + word->size() + list.size();
        }
        QVarLengthArray<QString, 8> labels;
        const int head
            = (tracepointById ? decimalSize(hit.id()) : tracepoint.size()) + processesSize + 2;
        const int size = head + valuesLabels(labels, hit.variables(), count > 1);
        line.reserve(size);
        if (tracepointById)
            appendDecimal(line, hit.id());
        else
            line += tracepoint;
        line += QLatin1Char(' ');
        if (word) {
            appendDecimal(line, count);
            line += QLatin1String(", ");
            line += *word;
            line += QLatin1Char(' ');
            line += list;
        } else {
            line += processes;
        }
        line += QLatin1Char(' ');
        int at = 0;
        const TracepointResponse::Variables &variables = hit.variables();
        for (auto it = variables.constBegin(); it != variables.constEnd(); ++it) {
            line += it.key();
            line += QLatin1String(": ");
            line += labels.at(at++);
            line += QLatin1Char(' ');
        }
    }
    if (mLineCache.size() < mRowCount)
        mLineCache.resize(mRowCount);
    mLineCache[row] = line;
    return line;
}

int TracepointLogModel::valuesLabels(QVarLengthArray<QString, 8> &labels,
                                     const QHash<QString, VariableRanges> &variables,
                                     bool sparklines)
{
    // The labels of the values cell's lists (variableLists with rounded
    // labels), in the hash's order; the sparklines are pictures and add
    // nothing to the line. The size is that of the line's values part: per
    // variable its name, a colon, a blank, the label and a blank.
    int size = 0;
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it) {
        QString label = it.value().getRoundedRangeLabel();
        if (sparklines && label.isEmpty())
            label = QStringLiteral("<non-scalar>");
        size += it.key().size() + label.size() + 3;
        labels.append(label);
    }
    return size;
}

QVariant TracepointLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case TracepointColumn:
        return tr("Tracepoint");
    case ProcessesColumn:
        return tr("Processes");
    case ValuesColumn:
        return tr("Values logged");
    default:
        return QVariant();
    }
}

void TracepointLogModel::clear()
{
    beginResetModel();
    // A fresh answer: no hits, and no record of the line each rank reached.
    mHits = std::make_unique<TracepointsResponse>();
    mRowCount = 0;
    mDisplayCache.clear();
    mLineCache.clear();
    endResetModel();
}

void TracepointLogModel::addTracepoints(const QString &message)
{
    // The logbook and every offline log record the raw message; its event
    // parses the text only for a log that reads the answer.
    LogTracepoints event(message);
    const int oldCount = mRowCount;
    QSet<int> changed;
    // A large job's answer holds a hit per rank: the back ends' plain form
    // merges straight from the text, as the answer made of it would (the
    // event's answer is kept for long-life interchange, and so are its hits).
    const auto merged = mHits->mergePlainText(
        message, true, changed, true, [&event](const QString &name, const QString &ns) {
            if (!isTracepointsAnswer(name, ns))
                return false;
            event.log();
            return true;
        });
    bool dropped = merged == TracepointsResponse::PlainMerge::Refused;
    if (merged == TracepointsResponse::PlainMerge::NotPlain) {
        // The text is read once: the merge reads the event's answer rather
        // than a second one of its own.
        const TracepointsResponse *answer = event.tracepoints();
        // A text that is no tracepoints answer has nothing to merge, here
        // or in the logbook, whose copy would be an empty answer.
        dropped = !isTracepointsAnswer(answer);
        if (!dropped) {
            event.log();
            // The merge only reads the answer it is given.
            mHits->merge(nullptr, const_cast<TracepointsResponse *>(answer), changed, true);
        }
    }
    if (dropped) {
        qWarning("A tracepoints message could not be read and was dropped: %s",
                 qPrintable(message.left(200)));
        return;
    }

    // Hits can also join rows this very answer added: those are new rows.
    QList<int> rows;
    for (int row : qAsConst(changed)) {
        if (row < oldCount)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        // The tracepoint of a row never changes; its ranks and values may.
        mDisplayCache.remove(qMakePair(row, int(ProcessesColumn)));
        mDisplayCache.remove(qMakePair(row, int(ValuesColumn)));
        if (row < mLineCache.size())
            mLineCache[row] = QString();
    }
    for (int row : rows)
        emit dataChanged(index(row, ProcessesColumn), index(row, ValuesColumn), {});
    // The merge appended the new hits already; the views see them only
    // from here on, as inserted rows.
    const int newCount = mHits->lineCount();
    if (newCount > oldCount) {
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        mRowCount = newCount;
        endInsertRows();
    }
}

void TracepointLogModel::showVariableDetails(const QModelIndex &, int)
{
    // The values column shows every variable already; a click asks for no
    // more.
}

void TracepointLogModel::exportToFile(const QString &filename)
{
    ExportHtmlLog report(mSessionStartTime ? mSessionStartTime() : QDateTime());
    if (report.open(filename)) {
        // Plain text: the path is shown as written, never read as markup.
        OfflineBoxes::showMsg(QMessageBox::Warning, QApplication::activeWindow(),
                              tr("Save Tracepoint Log"),
                              tr("The tracepoint log could not be saved to \"%1\": %2.")
                                      .arg(filename, report.errorString()),
                              QString(), Qt::PlainText);
        return;
    }
    report.printTracepointsTable();
    // The filter holds a regular expression or a wildcard; no filter, or an
    // empty pattern, keeps every hit.
    const QRegularExpression pattern
        = mTextFilter ? mTextFilter->filterRegularExpression() : QRegularExpression();
    const QRegExp wildcard = mTextFilter ? mTextFilter->filterRegExp() : QRegExp();
    for (const auto &hit : mHits->lines()) {
        const QString line = tracepointText(*hit) + QLatin1Char(' ') + processesText(*hit)
            + QLatin1Char(' ')
            + textFromLists(variableLists(hit->variables(), VariableListFlags::None), false);
        const bool kept = !pattern.pattern().isEmpty() ? pattern.match(line).hasMatch()
            : !wildcard.pattern().isEmpty()            ? wildcard.indexIn(line) >= 0
                                                       : true;
        if (kept)
            report.print(hit.data());
    }
    // The report writes itself as it goes.
}

QList<QVariant> TracepointLogModel::variableLists(const QHash<QString, VariableRanges> &variables,
                                                  VariableListFlags::Value flags)
{
    QList<QVariant> lists;
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it) {
        const VariableRanges &ranges = it.value();
        QString label = (flags & VariableListFlags::RoundedLabels) ? ranges.getRoundedRangeLabel()
                                                                   : ranges.getRangeLabel();
        QList<QVariant> items {QStringLiteral("%1:").arg(it.key())};
        if (flags & VariableListFlags::Sparklines) {
            if (label.isEmpty())
                label = QStringLiteral("<non-scalar>");
            else if (ranges.hasValues())
                items.append(QVariant::fromValue(QPixmap(VariableSparkline(ranges))));
        }
        items.append(label);
        lists.append(QVariant(items));
    }
    return lists;
}

QString TracepointLogModel::textFromLists(const QVariant &value, bool multiline)
{
    const QString separator = multiline ? QStringLiteral("\n") : QStringLiteral(" ");
    QString text;
    if (value.type() == QVariant::List) {
        for (const QVariant &element : value.toList()) {
            const QString part = textFromLists(element, false);
            if (!part.isEmpty())
                text += part + separator;
        }
    } else if (value.type() != QVariant::Pixmap) {
        text = value.toString();
    }
    return text.trimmed();
}
