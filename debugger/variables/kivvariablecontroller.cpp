#include "kivvariablecontroller.h"

#include "common/config/kivconfig.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

KIVVariableController::KIVVariableController(VariableModel *model, QObject *parent)
    : QObject(parent)
    , mPeer(new VariableController(model, this))
    , mModel(model)
{
    setUp();
}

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
    if (mModel)
        disconnect(mModel, nullptr, this, nullptr);
    mPeer = peer;
    mModel = model;
    setUp();
}

void KIVVariableController::setUp()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        // The store takes its listeners in Qt's string form only.
        config->addConfigListener(QStringLiteral("sort members alphabetically"), this,
                                  SLOT(sortMembersAlphabeticallyChanged()));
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
    if (mLogMode == LogData::Unknown || mLogBookUpdatePending)
        return;
    mLogBookUpdatePending = true;
    // Through the virtual call, so that a pane's own entry is the one made.
    QMetaObject::invokeMethod(this, [this] { logModel(); }, Qt::QueuedConnection);
}

void KIVVariableController::logModel()
{
    const QMap<QString, QVariant> values = valuesToLog();
    if (!values.isEmpty())
        LogData::create(mLogMode, QVariant(values), CompactSet<int>()).log();
}

QMap<QString, QVariant> KIVVariableController::valuesToLog()
{
    mLogBookUpdatePending = false;
    if (mLogMode == LogData::Unknown || !mModel)
        return {};
    // An offline run logs the panes only once its start-up is over.
    if (OfflineSupport::isOffline() && !OfflineSupport::isStartupFinished())
        return {};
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
    if (mModel)
        QMetaObject::invokeMethod(mModel.data(), &VariableModel::requestSparklines,
                                  Qt::QueuedConnection);
}
