#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QPoint>

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableView;
class QToolBar;
class StatisticsResponse;
class StatisticsWidget;
class VariableComboBox;

// The window of a comparison across processes or threads: the user types an
// expression, may round to significant figures, give a condition and align
// the stack frames, and presses Compare; the window asks its actor
// (doComparison) and is told when the result is in. A tool bar offers
// relabelling ranks and making groups from the values, the export of the
// table and a full-window view. It holds no comparison logic. The
// expression box keeps a history, newest first.
class KIVCPCWidget : public QDialog
{
    Q_OBJECT

public:
    explicit KIVCPCWidget(QWidget *parent = nullptr);

    void setExpressionText(const QString &text);
    // The condition; null unless the condition box is checked.
    QString getFilter() const;
    // 0 across processes, 1 across threads.
    int getMode() const { return mMode; }
    bool isInteractionEnabled() const { return mInteractionEnabled; }
    void setItemModel(QAbstractItemModel *model);
    QTableView *tableView() const { return mTableView; }
    void setStatistics(StatisticsResponse *statistics);

    QAction *useAsRankAction() const { return mUseAsRankAction; }
    QAction *createGroupsAction() const { return mCreateGroupsAction; }
    QAction *exportAction() const { return mExportAction; }
    QAction *fullWindowAction() const { return mFullWindowAction; }

signals:
    void doComparison(QString expression);
    void cancelled();
    void createCPCGroups();
    void compareRightButton(QPoint globalPos, QModelIndex index);
    void assignNewRanks();
    void exportRequested(QString file);
    void closed();
    void launchAssistant(const QString &helpPage);

public slots:
    virtual QString getExpression() const;
    virtual bool isRounded() const;
    // 0 unless rounded.
    virtual int getSignificantFigures() const;
    // A blank expression does nothing; the running processes of the current
    // group are paused first (the user is asked).
    virtual void compareClicked();
    virtual void cancelClicked();
    virtual void comparisonDone();
    // Empties the statistics.
    virtual void clear();
    virtual void returnPressedOnExpression();
    virtual void roundNumbers(bool on);
    virtual void useAsRankClicked();
    // A null message restores the usual tool tip; any other becomes the tool
    // tip and is shown in a warning box.
    virtual void setUseAsRankToolTip(const QString &message);
    virtual void alignStackFramesToggled(bool on);
    virtual void setCompareAcrossProcs();
    virtual void setCompareAcrossThreads();
    virtual void updateProcessInfo();

    // A fraction of 1, shown in percent and kept within 0 to 100.
    void setProgress(double fraction);
    void enableInteraction();
    void disableInteraction();
    // Off also cancels a running comparison.
    void setInteractionEnabled(bool enabled);
    void setIdle();
    void setBusy(bool busy, bool showProgressBar = true);
    void exportClicked();
    void on_examplesLabel_linkActivated(const QString &link);
    void createCPCGroupsPressed();
    void on_tableView_customContextMenuRequested(const QPoint &pos);
    void toggleFullWindow(bool checked);
    void nomenclatureChanged();
    void on_helpPushButton_clicked();

protected:
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QString rankWord(bool qualified) const;

    QFrame *mTop;
    VariableComboBox *mExpression;
    QLabel *mExpressionLabel;
    QLabel *mSubjectLabel;
    QCheckBox *mRounded;
    QSpinBox *mSignificantFigures;
    QLabel *mFiguresLabel;
    QCheckBox *mFilterCheckBox;
    QLineEdit *mFilterLineEdit;
    QLabel *mExamplesLabel;
    QCheckBox *mAlignStackFrames;
    QPushButton *mCompareButton;
    QPushButton *mCancelButton;
    QFrame *mFrame;
    QSplitter *mSplitter;
    QTableView *mTableView;
    QGroupBox *mStatisticsBox;
    StatisticsWidget *mStatistics;
    QPushButton *mHelpButton;
    QFrame *mProgressBarContainer;
    QProgressBar *mProgressBar;
    QPushButton *mCloseButton;
    QToolBar *mToolBar;
    QAction *mUseAsRankAction;
    QAction *mCreateGroupsAction;
    QAction *mExportAction;
    QAction *mFullWindowAction;
    int mMode = 0;
    bool mInteractionEnabled = true;
};
