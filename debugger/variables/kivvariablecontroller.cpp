#include "kivvariablecontroller.h"

#include "common/config/kivconfig.h"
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

void KIVVariableController::setUp()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        // The store takes its listeners in Qt's string form only.
        config->addConfigListener(QStringLiteral("sort members alphabetically"), this,
                                  SLOT(sortMembersAlphabeticallyChanged()));
    sortMembersAlphabeticallyChanged();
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

void KIVVariableController::sortMembersAlphabeticallyChanged()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (mModel && config)
        mModel->setSortMembersAlphabetically(config->sortMembersAlphabetically());
}

void KIVVariableController::morphToFocus(FocusMode)
{
    if (mModel)
        QMetaObject::invokeMethod(mModel.data(), &VariableModel::requestSparklines,
                                  Qt::QueuedConnection);
}
