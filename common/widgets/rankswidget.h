#pragma once

#include "common/utils/compactset.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// A compact editor for a subset of the valid ranks: the rank list, coloured
// by validity, its share of the valid ranks, and buttons that select all,
// double or halve the subset at random, or pick 1% at random.
class RanksWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RanksWidget(QWidget *parent = nullptr);
    ~RanksWidget() override;

    void setValidRanks(const CompactSet<int> &ranks);
    CompactSet<int> validRanks() const { return mValidRanks; }
    void updateSubsetEdit();

    CompactSet<int> ranks(bool *ok = nullptr) const;
    bool isValid() const;
    void setRanks(const CompactSet<int> &ranks);

    void setShowOnlySelectAllButton(bool only);
    void setIgnoreValidRanks(bool ignore);
    void setSubsetPercent(unsigned percent);
    void scaleSubsetPercent(double factor);

    // n members of the set, drawn in runs of neighbours with rand(); the whole
    // set when n reaches its size.
    static CompactSet<int> randomSubset(const CompactSet<int> &set, qint64 n);

signals:
    void ranksChanged();

public slots:
    void setTotalRanks(int numberOfRanks);
    void on_mSubsetEdit_textChanged(const QString &text);
    void on_mSelectAll_clicked();
    void on_mMore_clicked();
    void on_mFewer_clicked();
    void on_mOnePercent_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void writeRanks(const CompactSet<int> &ranks);

    QLineEdit *mSubsetEdit;
    QLabel *mSubsetPercent;
    QToolButton *mSelectAll;
    QToolButton *mMore;
    QToolButton *mFewer;
    QToolButton *mOnePercent;
    CompactSet<int> mValidRanks;
    bool mIgnoreValidRanks = false;
};
