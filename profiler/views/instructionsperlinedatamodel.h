#pragma once

#include "profiler/glyphs/timedisplaymode.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

// One row of a bar table: a labelled share, value of total, drawn in its
// colour, with an optional footnote below the table and a tool tip.
struct InstructionData
{
    QString label;
    QColor colour;
    double value = 0;
    double total = 0;
    QString footnote;
    QString toolTip;
};

// A titled list of shares for a bar table: column 0 the label (with its
// footnote mark), column 1 the value as the time display mode prints it
// against its total, column 2 the share for the bar. Without rows the
// model carries the reason there are none, whose text the table shows
// instead. Every change is a reset.
class InstructionsPerLineDataModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Why there are no rows.
    enum ErrorReason {
        NoError = 0,
        NoTimeOnLine = 1,
        NoTimeOnLines = 2,
        LineMetricsNotCollected = 3,
        InstructionMetricsUnsupported = 4,
    };
    Q_ENUM(ErrorReason)

    explicit InstructionsPerLineDataModel(QObject *parent = nullptr);

    // Clears the reason: a reason to show is set after the rows are gone.
    void updateData(const QList<InstructionData> &rows);
    void setError(ErrorReason reason);
    ErrorReason error() const { return mErrorReason; }
    QString errorText() const;

    QString title() const { return mTitle; }
    // Announces every call, an equal title too.
    void setTitle(const QString &title);
    void setMsSampleDuration(int ms) { mMsSampleDuration = ms; }
    void setTimeDisplayMode(TimeDisplayMode::Enum mode) { mTimeDisplayMode = mode; }
    int msSampleDuration() const { return mMsSampleDuration; }
    TimeDisplayMode::Enum timeDisplayMode() const { return mTimeDisplayMode; }

    QString footnote(int row) const;
    // "*", "†", "‡", then "**", "††", "‡‡", "***" ... by the row's place
    // among the rows with footnotes; empty for a row without one.
    QString footnoteIndicator(int row) const;
    const QList<InstructionData> &rows() const { return mRows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void titleChanged();

private:
    QString mTitle;
    QList<InstructionData> mRows;
    ErrorReason mErrorReason = LineMetricsNotCollected;
    // The owner sets both before it gives rows; until then one second per
    // sample and percentages.
    int mMsSampleDuration = 1000;
    TimeDisplayMode::Enum mTimeDisplayMode = TimeDisplayMode::Percentage;
};
