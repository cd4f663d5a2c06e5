#include "debugger/memory/memorydebuggeroptions.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char HelpPage[] = "kiv/memory_debugging/memory_debugging_options.html";

} // namespace

MemoryDebuggerOptions::MemoryDebuggerOptions(const CompactSet<int> &ranks, QWidget *parent,
                                             bool gpu, bool preload)
    : QDialog(parent)
    , mRanks(ranks)
    , mGpu(gpu)
    , mPreload(preload)
{
    setObjectName(QStringLiteral("MemoryDebuggerOptions"));
    setWindowTitle(tr("Memory Debugging Options"));
    auto *layout = new QVBoxLayout(this);
    mRanksLabel = new QLabel(this);
    mRanksLabel->setObjectName(QStringLiteral("ranksLabel"));
    mRanksLabel->setTextFormat(Qt::PlainText);
    mRanksLabel->setText(tr("Processes: %1").arg(mRanks.toString(false)));
    layout->addWidget(mRanksLabel);
    mButtons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(mButtons);
    connect(mButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mButtons, &QDialogButtonBox::helpRequested, this,
            [this] { emit launchAssistant(QString::fromLatin1(HelpPage)); });
}

MemoryDebuggerOptions::~MemoryDebuggerOptions() = default;
