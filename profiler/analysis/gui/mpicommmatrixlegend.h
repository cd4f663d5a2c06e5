#pragma once

#include <QRgb>
#include <QVector>
#include <QWidget>

// The colour key of a communication matrix: one box a value class from
// "No communication" at the bottom to the top bucket, the middle ones
// thinned when the widget is too short for a text line each.
class MpiCommMatrixLegend : public QWidget
{
    Q_OBJECT

public:
    explicit MpiCommMatrixLegend(QWidget *parent = nullptr);

    void setLegendColours(const QVector<QRgb> &colours);
    void setBucketRangeStrings(const QVector<QString> &labels);
    const QVector<QRgb> &legendColours() const { return mColours; }
    const QVector<QString> &bucketRangeStrings() const { return mLabels; }
    void calculateDrawingSizes();
    QSize sizeHint() const override;

    // The entries the last paint drew, bottom first.
    const QVector<int> &drawnEntries() const { return mDrawn; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVector<QRgb> mColours;
    QVector<QString> mLabels;
    int mDigitWidth = 0;
    int mLineHeight = 0;
    int mRangeWidth = 0;
    QVector<int> mDrawn;
};
