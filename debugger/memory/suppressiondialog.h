#pragma once

#include "debugger/values/suppression.h"

#include <QDialog>

class QDialogButtonBox;
class QListWidget;
class ThreadsResponse;

// "Suppress Memory Errors": the stack of the process that stopped with a
// memory error, below the memory-debugging library's own frames; the frame
// the user picks becomes a suppression of the session's memory-debugging
// object on OK. The first frame outside the allocation functions is chosen
// at first.
class SuppressionDialog : public QDialog
{
    Q_OBJECT

public:
    // The rank must be one of the running session's.
    SuppressionDialog(int rank, QWidget *parent);
    ~SuppressionDialog() override;

    const SuppressionList &suppressions() const { return mSuppressions; }

    void accept() override;

signals:
    void launchAssistant(const QString &page);

public slots:
    // Fills the list from the first threads answer that covers the rank.
    void threadsResponseReceived(ThreadsResponse *threadsResponse);
    void on_buttonBox_helpRequested();

private:
    void setupUi();

    int mRank;
    // Only the first answer for the rank is used.
    bool mFilled = false;
    SuppressionList mSuppressions;
    QListWidget *listWidget = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
