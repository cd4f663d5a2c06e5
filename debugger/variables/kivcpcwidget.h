#pragma once

#include <QDialog>

class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class VariableComboBox;

// The window of a comparison across processes or threads: the user types an
// expression, may round to significant figures and give a condition, and
// presses Compare; the window asks its actor (doComparison) and is told when
// the result is in. It holds no comparison logic. The expression box keeps a
// history, newest first.
class KIVCPCWidget : public QDialog
{
    Q_OBJECT

public:
    explicit KIVCPCWidget(QWidget *parent = nullptr);

    QString getExpression() const;
    void setExpressionText(const QString &text);
    bool isRounded() const;
    // 0 unless rounded.
    int getSignificantFigures() const;
    // The condition; null unless the condition box is checked.
    QString getFilter() const;
    // 0 across processes, 1 across threads.
    int getMode() const { return mMode; }
    bool isInteractionEnabled() const { return mInteractionEnabled; }
    void setItemModel(QAbstractItemModel *model);

signals:
    void doComparison(QString expression);
    void cancelled();
    void closed();
    void launchAssistant(QString helpPage);

public slots:
    // A blank expression does nothing; the running processes of the current
    // group are paused first (the user is asked).
    void compareClicked();
    void cancelClicked();
    void comparisonDone();
    void returnPressedOnExpression();
    void roundNumbers(bool on);
    void setCompareAcrossProcs();
    void setCompareAcrossThreads();
    void updateProcessInfo();
    // A fraction of 1, shown in percent and kept within 0 to 100.
    void setProgress(double fraction);
    void enableInteraction();
    void disableInteraction();
    // Off also cancels a running comparison.
    void setInteractionEnabled(bool enabled);
    void setIdle();
    void setBusy(bool busy, bool showProgressBar = true);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    VariableComboBox *mExpression;
    QLabel *mSubjectLabel;
    QCheckBox *mRounded;
    QSpinBox *mSignificantFigures;
    QCheckBox *mFilterCheckBox;
    QLineEdit *mFilterLineEdit;
    QPushButton *mCompareButton;
    QPushButton *mCancelButton;
    QPushButton *mCloseButton;
    QTableView *mTableView;
    QProgressBar *mProgressBar;
    int mMode = 0;
    bool mInteractionEnabled = true;
};
