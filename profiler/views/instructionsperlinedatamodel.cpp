/*
 * Serves a list of labelled shares to a table view, or the reason why the list is empty.
 * updateData and setError each replace both rows and reason within a model reset, so a view needs
 * to follow no finer change signals. data builds the cells on request from mRows, the sample
 * duration and the time display mode, and takes the label's mark from footnoteIndicator.
 */
#include "profiler/views/instructionsperlinedatamodel.h"

#include "profiler/mainwindow/timedisplay/timedisplayformat.h"

#include <cmath>

InstructionsPerLineDataModel::InstructionsPerLineDataModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void InstructionsPerLineDataModel::updateData(const QList<InstructionData> &rows)
{
    // Rows and reason change inside one reset, so a listener to modelReset finds the two in
    // agreement.
    beginResetModel();
    mRows = rows;
    mErrorReason = NoError;
    endResetModel();
}

void InstructionsPerLineDataModel::setError(ErrorReason reason)
{
    beginResetModel();
    mRows.clear();
    mErrorReason = reason;
    endResetModel();
}

QString InstructionsPerLineDataModel::errorText() const
{
    switch (mErrorReason) {
    case NoError:
        break;
    case NoTimeOnLine:
        return tr("No time was measured on this line.");
    case NoTimeOnLines:
        return tr("No time was measured on these lines.");
    case LineMetricsNotCollected:
        return tr("Line metrics were not collected for this profile.");
    case InstructionMetricsUnsupported:
        return tr("CPU instruction metrics are not supported on this platform.");
    }
    return QString();
}

void InstructionsPerLineDataModel::setTitle(const QString &title)
{
    mTitle = title;
    emit titleChanged();
}

QString InstructionsPerLineDataModel::footnote(int row) const
{
    // A row out of range counts as one without a footnote; footnoteIndicator relies on this to
    // keep its loop within mRows.
    return row >= 0 && row < mRows.size() ? mRows.at(row).footnote : QString();
}

QString InstructionsPerLineDataModel::footnoteIndicator(int row) const
{
    if (footnote(row).isEmpty())
        return QString();
    int before = 0;
    for (int i = 0; i < row; ++i) {
        if (!mRows.at(i).footnote.isEmpty())
            ++before;
    }
    static const QString symbols[] = {QStringLiteral("*"), QStringLiteral("\u2020"),
                                      QStringLiteral("\u2021")};
    // The remainder picks the symbol and the quotient its length: with four footnoted rows before
    // this one, 4 % 3 is 1 and 4 / 3 + 1 is 2, giving "††".
    return symbols[before % 3].repeated(before / 3 + 1);
}

int InstructionsPerLineDataModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : mRows.size();
}

int InstructionsPerLineDataModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant InstructionsPerLineDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mRows.size() || index.column() > 2)
        return QVariant();
    const InstructionData &row = mRows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return row.label + footnoteIndicator(index.row());
        if (column == 1) {
            // A share of nothing (a total of 0) reads as no value rather
            // than "nan%".
            if (mTimeDisplayMode == TimeDisplayMode::Percentage
                && !std::isfinite(row.value / row.total))
                return QString();
            return formatValueForDisplayMode(mMsSampleDuration, mTimeDisplayMode, 1, row.value,
                                             row.total);
        }
        // Column 2 hands over a bare fraction instead of text: 30 of 120 gives 0.25.
        return row.value / row.total;
    case Qt::ToolTipRole:
        return row.toolTip;
    case Qt::TextAlignmentRole:
        return int((column == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The label gets no colour of its own and keeps the view's; value and bar take the row's.
        return column == 0 ? QVariant() : QVariant(row.colour);
    default:
        return QVariant();
    }
}

QVariant InstructionsPerLineDataModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}
