/*
 * Keeps a variable pane's model in step with the sort setting and writes its top-level values to
 * the logbook. Model signals arrive at modelChanged, which queues a single logModel call; that
 * either logs at once or, for a large pane, lets a zero-interval timer drive logStep through the
 * rows. The pending flag merges changes until logsNow clears it, and a next row of -1 means that
 * no stepwise read is under way.
 */
#include "kivvariablecontroller.h"

#include "common/config/kivconfig.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

#include <algorithm>
#include <utility>

KIVVariableController::KIVVariableController(VariableModel *model, QObject *parent)
    : QObject(parent)
    , mPeer(new VariableController(model, this))
    , mModel(model)
{
    setUp();
}

// The model should be the one the peer works on: logging and sorting use this pointer, while the
// menu and the UI go through the peer's model.
KIVVariableController::KIVVariableController(VariableController *peer, VariableModel *model,
                                             QObject *parent)
    : QObject(parent)
    , mPeer(peer)
    , mModel(model)
{
    setUp();
}

KIVVariableController::KIVVariableController(QObject *parent)
    : QObject(parent)
{
}

void KIVVariableController::setPeer(VariableController *peer, VariableModel *model)
{
    // Otherwise changes of the former model would go on queueing entries for the new one.
    if (mModel)
        disconnect(mModel, nullptr, this, nullptr);
    // The new peer is not told of a UI set earlier, so setUi belongs after this call.
    mPeer = peer;
    mModel = model;
    setUp();
}

void KIVVariableController::setUp()
{
    mLogStepTimer.setSingleShot(true);
    mLogStepTimer.setInterval(0);
    // setPeer can run this set-up again; a second connection would run logStep twice per timeout.
    connect(&mLogStepTimer, &QTimer::timeout, this, &KIVVariableController::logStep,
            Qt::UniqueConnection);
    if (KIVConfig *config = KIVConfig::getInstance())
        // The store takes its listeners in Qt's string form only.
        config->addConfigListener(QStringLiteral("sort members alphabetically"), this,
                                  SLOT(sortMembersAlphabeticallyChanged()));
    // Applied before the model's signals are connected, so signals caused by the sorting do not
    // count as a change to log.
    sortMembersAlphabeticallyChanged();
    if (VariableModel *model = mModel.data()) {
        connect(model, &QAbstractItemModel::modelReset, this,
                &KIVVariableController::modelChanged);
        connect(model, &QAbstractItemModel::dataChanged, this,
                &KIVVariableController::modelChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                &KIVVariableController::modelChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                &KIVVariableController::modelChanged);
    }
    init();
}

VariableController *KIVVariableController::peer() const
{
    return mPeer.data();
}

EvaluateController *KIVVariableController::evaluatePeer() const
{
    return qobject_cast<EvaluateController *>(mPeer.data());
}

KIVVariableUi *KIVVariableController::ui() const
{
    return mUi.data();
}

void KIVVariableController::setUi(KIVVariableUi *ui)
{
    mUi = ui;
    if (mPeer)
        mPeer->setUi(ui);
}

void KIVVariableController::modelChanged()
{
    // An entry being read no longer holds what the pane shows.
    if (mLogNextRow >= 0) {
        mLogStepTimer.stop();
        mLogNextRow = -1;
        mLogValues.clear();
    }
    // If 500 signals arrive in one turn, the first sets the flag and queues the call, and the
    // other 499 return here.
    if (mLogMode == LogData::Unknown || mLogBookUpdatePending)
        return;
    mLogBookUpdatePending = true;
    // Through the virtual call, so that a pane's own entry is the one made.
    QMetaObject::invokeMethod(this, [this] { logModel(); }, Qt::QueuedConnection);
}

void KIVVariableController::logModel()
{
    if (mModel && mModel->rowCount() > logStepRows) {
        // A refusal also ends the pending update, so the next model change can queue again.
        if (!logsNow())
            return;
        // From the next turn on: this one may hold the model's change and
        // the view's layout of it.
        mLogValues.clear();
        mLogNextRow = 0;
        mLogStepTimer.start();
        return;
    }
    const QMap<QString, QVariant> values = valuesToLog();
    if (!values.isEmpty())
        LogData::create(mLogMode, QVariant(values), CompactSet<int>()).log();
}

void KIVVariableController::logStep()
{
    if (mLogNextRow < 0 || !mModel)
        return;
    // With 25000 rows, three timeouts read from 0, 10000 and 20000, the last stopping at 25000,
    // and a fourth writes the entry.
    if (mLogNextRow < mModel->rowCount()) {
        const int end = std::min(mModel->rowCount(), mLogNextRow + logStepRows);
        mModel->addTopLevelValuesAsVariants(mLogNextRow, end, mLogValues);
        mLogNextRow = end;
        // The entry is a step of its own: a large one takes about as long
        // to make and let go as a step of rows.
        mLogStepTimer.start();
        return;
    }
    mLogNextRow = -1;
    const QMap<QString, QVariant> values = std::exchange(mLogValues, {});
    if (!values.isEmpty())
        LogData::create(mLogMode, QVariant(values), CompactSet<int>()).log();
}

bool KIVVariableController::logsNow()
{
    // Cleared before any return, because modelChanged ignores every change while the flag is set.
    // An entry refused below is dropped, not postponed; only a later change brings another.
    mLogBookUpdatePending = false;
    if (mLogMode == LogData::Unknown || !mModel)
        return false;
    // An offline run logs the panes only once its start-up is over.
    return !OfflineSupport::isOffline() || OfflineSupport::isStartupFinished();
}

QMap<QString, QVariant> KIVVariableController::valuesToLog()
{
    if (!logsNow())
        return {};
    // logsNow has already ruled out a null model.
    return mModel->topLevelValuesAsVariants();
}

void KIVVariableController::sortMembersAlphabeticallyChanged()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (mModel && config)
        mModel->setSortMembersAlphabetically(config->getSortMembersAlphabetically());
}

void KIVVariableController::morphToFocus(FocusMode)
{
    // Queued, so the request runs from the event loop after the current call has returned, and is
    // discarded if the model is deleted first.
    if (mModel)
        QMetaObject::invokeMethod(mModel.data(), &VariableModel::requestSparklines,
                                  Qt::QueuedConnection);
}
