#pragma once

#include "common/utils/compactset.h"
#include "debugger/values/variableranges.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class MainGUI;
class QSortFilterProxyModel;
class TracepointResponse;
class TracepointsResponse;

// The flags of TracepointLogModel::variableLists.
struct VariableListFlags
{
    enum Value {
        None = 0,
        // Numbers rounded for display instead of the plain range label.
        RoundedLabels = 1,
        // A sparkline beside variables with values; "<non-scalar>" for
        // those without a label.
        Sparklines = 2,
    };
};

// The debugger's tracepoint output: one row per tracepoint hit, the reports
// of one hit from many processes merged into one row (the tracepoints
// answer's rule). Rows only grow between clears. Columns: the tracepoint,
// the processes that reported it, the values they logged.
class TracepointLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { TracepointColumn = 0, ProcessesColumn = 1, ValuesColumn = 2, ColumnCount = 3 };
    // Of any column: the row's line the text filter matches, its
    // tracepoint, processes and the texts of its values cell each followed
    // by a blank (pictures skipped). Computed once per row and cached.
    enum Role { LineRole = Qt::UserRole + 1 };

    // The main window logic is kept for the export's session start; the
    // model is not its child (the window's class is not known here), so
    // the window gives it a parent or holds it.
    explicit TracepointLogModel(MainGUI *controller, QObject *parent = nullptr);
    // Where the export's relative times count from: the start of the
    // current session, null while none runs. The main window, whose member
    // that is, sets it; unset, times count from a null start.
    void setSessionStartTimeSource(std::function<QDateTime()> source);
    ~TracepointLogModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display values are computed once per cell and cached; the user role
    // of the processes column is the hit's rank set.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The rank set of the hit in that row; empty for a row that is not there.
    CompactSet<int> procsForRow(int row) const;

    // The outermost proxy the table is shown through (the text filter);
    // the export keeps the rows its pattern matches. Not owned.
    void setTextFilter(QSortFilterProxyModel *filter);
    QSortFilterProxyModel *textFilter() const;

    // One display list per variable of a hit, in the hash's order: the name
    // and a colon, a sparkline when asked for and there are values, the
    // label.
    static QList<QVariant> variableLists(const QHash<QString, VariableRanges> &variables,
                                         VariableListFlags::Value flags);
    // The text of a variable list, or of any value: per variable its name,
    // colon and label, joined by blanks or line breaks.
    static QString textFromLists(const QVariant &value, bool multiline);

public slots:
    // Drops every hit, the answer's record of which rank reached which hit
    // and the cached cells, in one model reset.
    void clear();
    // Records the back end's tracepoints answer (its XML text) in the
    // logbook and merges it into the rows: hits that join a row change it,
    // the others are new rows. A text that is no tracepoints answer is
    // reported as a warning and goes nowhere.
    void addTracepoints(const QString &message);
    // A click on a variable of the values column; nothing more is shown
    // for it.
    void showVariableDetails(const QModelIndex &index, int variableIndex);
    // Writes the hits whose line the text filter's pattern matches as an
    // HTML report (hits the process filter hides included). A file that
    // cannot be opened gets a warning with the system's reason.
    void exportToFile(const QString &filename);

private:
    QString processesText(const TracepointResponse &hit) const;
    // The word for one rank or several, in the session's terms.
    const QString &rankWord(bool plural) const;
    QString tracepointText(const TracepointResponse &hit) const;
    QString lineText(int row) const;
    // The labels of a row's values, as the values cell's lists give them;
    // returns the size of the line's values part.
    static int valuesLabels(QVarLengthArray<QString, 8> &labels,
                            const QHash<QString, VariableRanges> &variables, bool sparklines);

    MainGUI *mController;
    std::function<QDateTime()> mSessionStartTime;
    std::unique_ptr<TracepointsResponse> mHits;
    // The hits the views know of: the merge appends to mHits before the
    // new rows are announced.
    int mRowCount = 0;
    mutable QHash<QPair<int, int>, QVariant> mDisplayCache;
    // By row; a null text is not computed yet.
    mutable QVector<QString> mLineCache;
    QPointer<QSortFilterProxyModel> mTextFilter;
    mutable QString mRankWords[2];
    mutable bool mRankWordsKept = false;
};
