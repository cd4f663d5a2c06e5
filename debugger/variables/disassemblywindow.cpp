#include "debugger/variables/disassemblywindow.h"

#include "debugger/variables/disassemblyactor.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

DisassemblyWindow::DisassemblyWindow(DisassemblyActor *actor, QWidget *parent)
    : QDialog(parent)
    , mActor(actor)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DisassemblyWindow"));
    setWindowTitle(tr("Disassembly"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(720, 512);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(tr("&Function: "), this);
    mSymbol = new QLineEdit(this);
    mSymbol->setObjectName(QStringLiteral("symbolLineEdit"));
    label->setBuddy(mSymbol);
    auto *button = new QPushButton(tr("&Disassemble"), this);
    button->setObjectName(QStringLiteral("disassemblePushButton"));
    row->addWidget(label);
    row->addWidget(mSymbol);
    row->addWidget(button);
    layout->addLayout(row);
    mInstructions = new QTreeWidget(this);
    mInstructions->setObjectName(QStringLiteral("instructionsTreeWidget"));
    mInstructions->setHeaderLabels({tr("Address"), tr("Offset"), tr("Bytes"), tr("Instruction")});
    mInstructions->setRootIsDecorated(false);
    mInstructions->setUniformRowHeights(true);
    mInstructions->setAllColumnsShowFocus(true);
    mInstructions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(mInstructions);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);

    connect(mSymbol, &QLineEdit::returnPressed, this, &DisassemblyWindow::disassemble);
    connect(button, &QPushButton::clicked, this, &DisassemblyWindow::disassemble);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        emit launchAssistant(QStringLiteral("kiv/variables_and_data/disassembly.html#disassembly"));
    });
    if (actor) {
        connect(actor, &DisassemblyActor::symbolChanged, this, &DisassemblyWindow::symbolChanged);
        connect(actor, &DisassemblyActor::disassembly, this, &DisassemblyWindow::disassembly);
        connect(actor, &DisassemblyActor::currentInstructionAddressChanged, this,
                &DisassemblyWindow::currentInstructionAddressChanged);
        connect(actor, &DisassemblyActor::disassemblyFailed, this,
                &DisassemblyWindow::disassemblyFailed);
    }
}

DisassemblyWindow::~DisassemblyWindow() = default;

bool DisassemblyWindow::hasDisassembly() const
{
    return !mRows.isEmpty();
}

QString DisassemblyWindow::symbolText() const
{
    return mSymbol->text();
}

void DisassemblyWindow::symbolChanged(const QString &symbol)
{
    mInstructions->clear();
    mRows.clear();
    if (!mEditing)
        mSymbol->setText(symbol);
}

void DisassemblyWindow::disassembly(const QList<DisassemblyResponse::Instruction> &instructions)
{
    mRows.clear();
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const DisassemblyResponse::Instruction &instruction : instructions) {
        QStringList bytes;
        for (const char byte : instruction.bytes)
            bytes << QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
        QString text = instruction.name;
        if (!instruction.operands.isEmpty())
            text += QLatin1Char('\t') + instruction.operands;
        auto *item = new QTreeWidgetItem({QStringLiteral("0x") + QString::number(instruction.address, 16),
                                          instruction.symbol, bytes.join(QLatin1Char(' ')), text});
        for (int column = 0; column < 4; ++column)
            item->setFont(column, fixed);
        mInstructions->addTopLevelItem(item);
        mRows.insert(instruction.address, item);
    }
    for (int column = 0; column < 4; ++column)
        mInstructions->resizeColumnToContents(column);
    QTimer::singleShot(0, this, &DisassemblyWindow::updateSelectedLine);
}

void DisassemblyWindow::currentInstructionAddressChanged(quint64 address)
{
    mCurrentAddress = address;
    updateSelectedLine();
}

void DisassemblyWindow::disassemblyFailed(const QString &symbol, const QString &error)
{
    mInstructions->clear();
    mRows.clear();
    auto *item = new QTreeWidgetItem({QString(), QString(), QString(),
                                      error.isEmpty() ? tr("Unable to disassemble %1").arg(symbol)
                                                      : error});
    mInstructions->addTopLevelItem(item);
}

void DisassemblyWindow::updateSelectedLine()
{
    QTreeWidgetItem *item = mRows.value(mCurrentAddress);
    mInstructions->setCurrentItem(item);
    if (item)
        mInstructions->scrollToItem(item);
}

void DisassemblyWindow::disassemble()
{
    if (!mActor)
        return;
    mEditing = true;
    mActor->setSymbol(mSymbol->text());
    mEditing = false;
}
