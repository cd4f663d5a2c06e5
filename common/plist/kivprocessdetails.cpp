#include "common/plist/kivprocessdetails.h"

#include "common/config/nomenclature.h"
#include "debugger/session/vprocess.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
// The order of the numbers written zero-padded to 12 characters ("%012d"):
// for non-negative numbers that is numeric order; a minus sign sorts before
// every digit, so negative numbers come first, the nearest to zero first.
// Compared as numbers: a table of many processes makes many comparisons.
bool paddedTextLess(int a, int b)
{
    if ((a < 0) != (b < 0))
        return a < 0;
    return a < 0 ? a > b : a < b;
}

// The item's text as an int, as QString::toInt gives it (0 for text that is
// not a number). Short texts of digits, the cells' usual content, are read
// in place.
int numberOf(const QTableWidgetItem &item)
{
    const QVariant value = item.data(Qt::DisplayRole);
    if (value.userType() == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(value.constData());
        const int size = text.size();
        const bool negative = size > 1 && text.at(0) == QLatin1Char('-');
        // Nine digits cannot overflow an int.
        if (size > 0 && size - int(negative) <= 9) {
            int number = 0;
            int i = negative ? 1 : 0;
            for (; i < size; ++i) {
                const ushort c = text.at(i).unicode();
                if (c < '0' || c > '9')
                    break;
                number = number * 10 + int(c - '0');
            }
            if (i == size)
                return negative ? -number : number;
        }
    }
    return value.toString().toInt();
}
} // namespace

bool RankNumberItem::operator<(const QTableWidgetItem &other) const
{
    return paddedTextLess(numberOf(*this), numberOf(other));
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
    // The rows go in already in rank order, so that the one sort below
    // finds them in place: stable, it gives the order a sort of the rows by
    // position would. A slot whose process is gone stays an empty row, and
    // empty rows sort last.
    struct Entry
    {
        int rank;
        const VProcess *process;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(total));
    for (int i = 0; i < total; ++i) {
        if (const VProcess *process = VProcess::at(i))
            entries.push_back({process->getRank(), process});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return paddedTextLess(a.rank, b.rank);
    });
    const QString finished = tr("Finished");
    for (int row = 0; row < int(entries.size()); ++row) {
        const VProcess *process = entries[size_t(row)].process;
        mTable->setItem(row, 0, new RankNumberItem(QString::number(process->getRank())));
        mTable->setItem(row, 2, new RankNumberItem(QString::number(process->getTargetPid())));
        mTable->setItem(row, 1, new QTableWidgetItem(process->getHostname()));
        mTable->setItem(row, 3, new QTableWidgetItem(process->isFinished()
                                                             ? finished
                                                             : process->getMainThreadExtraText()));
    }
    // Switching sorting on sorts by the header's indicator, so the indicator
    // is set to column 0 ascending first: one sort instead of two.
    mTable->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    mTable->setSortingEnabled(true);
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
