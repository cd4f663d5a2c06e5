#pragma once

#include "common/utils/debuggersignal.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QVector>

class QDialogButtonBox;
class QTreeView;
class SignalDispositionDelegate;
class SignalDispositionModel;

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

    // The actions chosen so far, by signal name ("ignore" or "stop"; a
    // signal without an entry keeps its default); the first row's action is
    // opened for editing.
    void setDispositions(const QMap<QString, QString> &dispositions);
    // The table with the user's choices; entries of signals that are not
    // listed stay as they were.
    QMap<QString, QString> dispositions() const;
    SignalDispositionModel *model() const { return mModel; }

signals:
    void launchAssistant(QString page);

public slots:
    void on_buttonBox_helpRequested();

private:
    void setupUi();
    // Widens the dialog to the sized columns, within the screen.
    void fitToColumns();

    static QVector<Signal> mSignals;

    QTreeView *treeView = nullptr;
    SignalDispositionModel *mModel = nullptr;
    SignalDispositionDelegate *mDelegate = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
