#include "debugger/control/signaldispositiondialog.h"

#include "common/launch/portalutils.h"
#include "common/launch/systeminfo.h"
#include "common/portal/portal.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

QVector<Signal> SignalDispositionDialog::mSignals;

SignalDispositionDialog::SignalDispositionDialog(QWidget *parent)
    : QDialog(parent)
{
    setupUi();
    if (mSignals.isEmpty())
        init();
    fillModel();
}

namespace {

enum Column { NameColumn = 0, DescriptionColumn = 1, ActionColumn = 2 };

} // namespace

void SignalDispositionDialog::fillModel()
{
    mModel->removeRows(0, mModel->rowCount());
    for (const Signal &signal : qAsConst(mSignals)) {
        auto *name = new QStandardItem(signal.shortName);
        name->setEditable(false);
        auto *description = new QStandardItem(signal.description);
        description->setEditable(false);
        auto *action = new QStandardItem(mGiven.value(signal.shortName, signal.defaultDisposition));
        action->setData(signal.defaultDisposition, Qt::UserRole);
        mModel->appendRow({name, description, action});
    }
}

void SignalDispositionDialog::setDispositions(const QMap<QString, QString> &dispositions)
{
    mGiven = dispositions;
    fillModel();
    if (mModel->rowCount() == 0)
        return;
    const QModelIndex first = mModel->index(0, ActionColumn);
    treeView->setCurrentIndex(first);
    treeView->edit(first);
}

QMap<QString, QString> SignalDispositionDialog::dispositions() const
{
    QMap<QString, QString> result = mGiven;
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QString name = mModel->item(row, NameColumn)->text();
        const QStandardItem *action = mModel->item(row, ActionColumn);
        const QString chosen = action->text().trimmed();
        if (mGiven.contains(name) || chosen != action->data(Qt::UserRole).toString())
            result.insert(name, chosen);
    }
    return result;
}

SignalDispositionDialog::~SignalDispositionDialog() = default;

void SignalDispositionDialog::setupUi()
{
    setObjectName(QStringLiteral("SignalDispositionDialog"));
    resize(488, 510);
    setWindowTitle(tr("Signal Handling"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    treeView = new QTreeView(this);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    treeView->setRootIsDecorated(false);
    treeView->setItemsExpandable(false);
    treeView->setSortingEnabled(true);
    treeView->setAllColumnsShowFocus(true);
    mModel = new QStandardItemModel(0, 3, treeView);
    mModel->setHorizontalHeaderLabels({tr("Signal"), tr("Description"), tr("Action")});
    treeView->setModel(mModel);
    layout->addWidget(treeView);
    buttonBox = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
            Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &SignalDispositionDialog::on_buttonBox_helpRequested);
}

QList<Signal> SignalDispositionDialog::hostSignals()
{
    Maybe<SystemInfo> info;
    if (Portal *portal = Portal::getInstance()) {
        if (PortalUtils *utils = portal->utils())
            info = utils->getSystemInfo();
    }
    // A host without system information has no signals to offer.
    const SystemInfo system = info.isValid() ? info.value() : SystemInfo();
    return system.initialSignals();
}

void SignalDispositionDialog::init()
{
    // The back end's list replaces the host's later.
    const QList<Signal> signalsOfHost = hostSignals();
    mSignals = QVector<Signal>(signalsOfHost.begin(), signalsOfHost.end());
}

void SignalDispositionDialog::setSignals(const QVector<Signal> &list)
{
    mSignals = list;
}

void SignalDispositionDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral(
            "kiv/controlling_program_execution/signal_handling.html"
            "#custom-signal-handling-signal-dispositions"));
}
