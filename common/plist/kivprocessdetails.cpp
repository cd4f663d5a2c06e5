#include "common/plist/kivprocessdetails.h"

#include "common/run/nomenclature.h"
#include "debugger/session/vprocess.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

bool NumericTableItem::operator<(const QTableWidgetItem &other) const
{
    // Zero-padded to 12 characters, so that the text order is the numeric
    // order of the non-negative ranks and process ids.
    const QString mine = QString::asprintf("%012d", text().toInt());
    const QString theirs = QString::asprintf("%012d", other.text().toInt());
    return mine < theirs;
}

KIVProcessDetails::KIVProcessDetails(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QDialog(parent, flags), mTable(new QTableWidget(this))
{
    setObjectName(name ? QString::fromLatin1(name) : QString());
    setModal(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mTable);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Close,
                                         Qt::Horizontal, this);
    buttons->button(QDialogButtonBox::Help)->setText(tr("&Help"));
    buttons->button(QDialogButtonBox::Close)->setText(tr("&Close"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            &KIVProcessDetails::helpPushButton_clicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    mTable->setColumnCount(4);
    mTable->setHorizontalHeaderLabels({Nomenclature::rank(true, false, false, true), tr("Host"),
                                       tr("PID"), tr("Main Thread")});
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->horizontalHeader()->setHighlightSections(false);
    mTable->setSortingEnabled(true);

    setWindowTitle(tr("Process Details"));
    setWindowFlags(windowFlags() | Qt::Tool);
    setSizeGripEnabled(true);
    mNeedsFill = true;
}

void KIVProcessDetails::markStale()
{
    mTable->clearContents();
    mNeedsFill = true;
}

void KIVProcessDetails::fill()
{
    markStale();
}

void KIVProcessDetails::clear()
{
    markStale();
}

void KIVProcessDetails::showEvent(QShowEvent *event)
{
    if (mNeedsFill) {
        QMetaObject::invokeMethod(this, "realFill", Qt::QueuedConnection);
        mNeedsFill = false;
    }
    QDialog::showEvent(event);
}

void KIVProcessDetails::realFill()
{
    const int total = std::max(0, VProcess::getTotal());
    mTable->setSortingEnabled(false);
    mTable->setRowCount(total);
    const QString finished = tr("Finished");
    for (int i = 0; i < total; ++i) {
        const VProcess *process = VProcess::at(i);
        // A slot whose process is gone stays an empty row.
        if (!process)
            continue;
        mTable->setItem(i, 0, new NumericTableItem(QString::number(process->getRank())));
        mTable->setItem(i, 2, new NumericTableItem(QString::number(process->getTargetPid())));
        mTable->setItem(i, 1, new QTableWidgetItem(process->getHostname()));
        mTable->setItem(i, 3, new QTableWidgetItem(process->isFinished()
                                                           ? finished
                                                           : process->getMainThreadExtraText()));
    }
    mTable->setSortingEnabled(true);
    mTable->sortByColumn(0, Qt::AscendingOrder);
    mTable->verticalHeader()->hide();
    mTable->horizontalHeader()->setStretchLastSection(true);
    mTable->resizeColumnsToContents();
    mNeedsFill = false;
}

void KIVProcessDetails::helpPushButton_clicked()
{
    emit launchAssistant(
            QStringLiteral("kiv/variables_and_data/process_details.html#process-details"));
}
