/*
 * Sizes chosen columns of a tree view from sample widths and narrows them towards their contents
 * when a stretched column needs the room. Signals from the view, header and model ask for a fit
 * through fitLater(), while resizing or showing the view fits directly. The width last given to
 * each column is remembered; a column that no longer has it is left alone. mFitting keeps the
 * object's own resizing from triggering another fit.
 */
#include "common/widgets/samplewidthcolumns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <QVector>

#include <utility>

SampleWidthColumns::SampleWidthColumns(QTreeView *view, const QHash<int, int> &sampleWidths)
    : SampleWidthColumns(view, sampleWidths.keys(),
                         [sampleWidths](int column) { return sampleWidths.value(column); })
{
}

SampleWidthColumns::SampleWidthColumns(QTreeView *view, const QList<int> &columns,
                                       std::function<int(int column)> sampleWidth)
    : QObject(view)
    , mView(view)
    , mSampleWidth(std::move(sampleWidth))
{
    QHeaderView *head = view->header();
    mFitting = true;
    for (int column : columns) {
        const int width = wantedWidth(column);
        head->resizeSection(column, width);
        record(column, width);
    }
    mFitting = false;

    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(view, &QTreeView::expanded, this, &SampleWidthColumns::fitLater);
    connect(view, &QTreeView::collapsed, this, &SampleWidthColumns::fitLater);
    // A column hidden, shown or sized by the user; the stretched column's own
    // changes follow from the others'.
    connect(head, &QHeaderView::sectionResized, this, [this](int column, int before, int after) {
        if (mFitting)
            return;
        // Zero before or after means the stretched column was shown or hidden, which does call for
        // a new fit.
        if (mView->header()->sectionResizeMode(column) == QHeaderView::Stretch && before > 0
            && after > 0)
            return;
        fitLater();
    });
    // These connections are made to the model the view has now, so it should be set before this
    // object is created.
    if (QAbstractItemModel *model = view->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &SampleWidthColumns::fitLater);
        connect(model, &QAbstractItemModel::layoutChanged, this, &SampleWidthColumns::fitLater);
        connect(model, &QAbstractItemModel::rowsInserted, this, &SampleWidthColumns::fitLater);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &SampleWidthColumns::fitLater);
    }
}

int SampleWidthColumns::wantedWidth(int column) const
{
    return qMax(mSampleWidth(column), mView->header()->sectionSizeHint(column));
}

int SampleWidthColumns::neededWidth(int column) const
{
    // Public in the base; the tree view measures the rows it lays out.
    const QAbstractItemView *view = mView;
    return qMax(view->sizeHintForColumn(column), mView->header()->sectionSizeHint(column));
}

void SampleWidthColumns::record(int column, int width)
{
    // A hidden section keeps the size it is given and tells 0.
    const QHeaderView *head = mView->header();
    // Stores what the header really applied, which its size limits may have changed. Storing the
    // request instead would make fit() take the column for one sized by the user.
    mFittedWidths[column] = head->isSectionHidden(column) ? width : head->sectionSize(column);
}

bool SampleWidthColumns::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == mView->viewport() && event->type() == QEvent::Resize)
        || (watched == mView && event->type() == QEvent::Show))
        fit();
    return QObject::eventFilter(watched, event);
}

void SampleWidthColumns::fitLater()
{
    if (mFitPending)
        return;
    // Many signals in one turn, such as a burst of inserted rows, lead to one fit. The flag is
    // cleared before fit() so that later changes can queue again.
    mFitPending = true;
    QTimer::singleShot(0, this, [this] {
        mFitPending = false;
        fit();
    });
}

void SampleWidthColumns::fit()
{
    QHeaderView *head = mView->header();
    if (mFitting || !mView->isVisible() || !mView->model())
        return;
    int stretched = -1;
    for (int column = 0; column < head->count(); ++column) {
        if (head->sectionResizeMode(column) == QHeaderView::Stretch
            && !head->isSectionHidden(column))
            stretched = column;
    }
    struct Fit
    {
        int column;
        int wanted;
        int least;
    };
    QVector<Fit> fits;
    int others = 0;
    int wantedSum = 0;
    int leastSum = 0;
    for (int column = 0; column < head->count(); ++column) {
        if (column == stretched || head->isSectionHidden(column))
            continue;
        const auto fitted = mFittedWidths.constFind(column);
        // Columns not handed to this object and columns whose width has changed since the last fit
        // keep their size and merely use up room.
        if (fitted == mFittedWidths.cend() || head->sectionSize(column) != fitted.value()) {
            others += head->sectionSize(column);
            continue;
        }
        const int wanted = wantedWidth(column);
        // The least width is capped at the wanted one, so long contents do not widen a column
        // beyond its sample.
        const int least = qMin(wanted, neededWidth(column));
        fits.append({column, wanted, least});
        wantedSum += wanted;
        leastSum += least;
    }
    if (fits.isEmpty())
        return;
    // Without a stretched column there is nothing to make room for.
    const int room
        = stretched < 0 ? wantedSum : mView->viewport()->width() - others - neededWidth(stretched);
    mFitting = true;
    for (const Fit &fit : qAsConst(fits)) {
        // Between the two sums each column gets the same share of its slack. With wanted 100 and
        // 60, least 40 and 30, and room 115, the extra 45 is half of the slack of 90, giving 70
        // and 45. Division rounds down, so the room is not exceeded, and the divisor is positive
        // because leastSum < room < wantedSum.
        int width = fit.wanted;
        if (room <= leastSum)
            width = fit.least;
        else if (room < wantedSum)
            width = fit.least
                + int(qint64(fit.wanted - fit.least) * (room - leastSum) / (wantedSum - leastSum));
        if (head->sectionSize(fit.column) != width)
            head->resizeSection(fit.column, width);
        // Recorded even if the width did not change, so the next fit still recognises the column
        // as its own.
        record(fit.column, width);
    }
    mFitting = false;
}
