#pragma once

#include "common/utils/debuggersignal.h"

#include <QDialog>
#include <QVector>

class QDialogButtonBox;
class QTreeView;

// The "Signal Handling" dialog: what the debugger does when each signal of
// the debugged program arrives. The list of signals is class-wide: the host's
// signals at first, replaced by the back end's own list once it reports one.
class SignalDispositionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SignalDispositionDialog(QWidget *parent);
    ~SignalDispositionDialog() override;

    // Takes the signals of the portal's host (none when the host reports no
    // system information).
    static void init();
    // The signals the portal's host lists, in its order.
    static QList<Signal> hostSignals();
    static void setSignals(const QVector<Signal> &list);
    static const QVector<Signal> &signalList() { return mSignals; }

signals:
    void launchAssistant(QString page);

public slots:
    void on_buttonBox_helpRequested();

private:
    void setupUi();

    static QVector<Signal> mSignals;

    QTreeView *treeView = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
