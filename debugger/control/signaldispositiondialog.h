#pragma once

#include "common/utils/debuggersignal.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QVector>

class QDialogButtonBox;
class QStandardItemModel;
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

    // The actions chosen so far, by signal name: one row per listed signal,
    // with the table's action or else the signal's default; the first row's
    // action is opened for editing.
    void setDispositions(const QMap<QString, QString> &dispositions);
    // The table given, with the rows' actions: a listed signal has an entry
    // when it had one or its action is not its default. Entries of signals
    // that are not listed stay as they were.
    QMap<QString, QString> dispositions() const;

signals:
    void launchAssistant(QString page);

public slots:
    void on_buttonBox_helpRequested();

private:
    void setupUi();
    void fillModel();

    static QVector<Signal> mSignals;

    QTreeView *treeView = nullptr;
    QStandardItemModel *mModel = nullptr;
    QMap<QString, QString> mGiven;
    QDialogButtonBox *buttonBox = nullptr;
};
