#pragma once

#include <QScrollArea>
#include <QStringList>

#include <memory>

class StatisticsResponse;

namespace Ui {
class StatisticsWidget;
}

// The read-only panel of the statistics of a set of values: counts, sum,
// extremes, mean, population variance and the classes of special values. It
// computes nothing; it shows what the back end counted.
class StatisticsWidget : public QScrollArea
{
    Q_OBJECT

public:
    explicit StatisticsWidget(QWidget *parent = nullptr);
    ~StatisticsWidget() override;

    void clear();
    // The response stays the caller's.
    void setStatistics(StatisticsResponse *statistics);
    // Key and shown text alternating, row by row: 36 strings.
    QStringList getStatisticsAsString() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::StatisticsWidget> ui;
};
