/*
 * Collects a signal number and a destination, and sends nothing itself. The constructor first
 * builds the widgets, then words the label and main button after the focus mode, and then fills
 * the combo box from the host's signal list with "Other" as its last item. That item carries the
 * number 0, which getSignal() reads as an order to take the spin box's value. Slots are connected
 * by name only at the end. Each send button stores its destination and accepts, so the opener
 * reads the signal and target once the dialog was accepted.
 */
#include "debugger/control/sendsignaldialog.h"

#include "common/config/nomenclature.h"
#include "debugger/control/signaldispositiondialog.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Only the classic signals get an item of their own; the rest go by number.
constexpr int ListedSignals = 31;

} // namespace

SendSignalDialog::SendSignalDialog(QWidget *parent, VProcessGroup *group)
    : FixedHeightDialog(parent)
{
    // This comes first because every later step dereferences the widgets it creates.
    setupUi();
    // The layout's minimum width wins over this, so the dialog keeps the
    // width its rows need.
    setMaximumWidth(0);
    // A null group is allowed here: labelTarget() tests for it.
    labelTarget(group);
    fillSignals();
    // "Other" must stay the last item, since the spin box's visibility is decided by comparing
    // with the last index. Its number 0 cannot clash with a listed signal, as those start at 1.
    signalCombo->addItem(tr("Other"), 0);
    // Set by hand because the slot is not connected yet. If the host lists no signals, "Other" is
    // the only item, 0 equals 1 - 1, and the spin box shows at once.
    signalSpin->setVisible(signalCombo->currentIndex() == signalCombo->count() - 1);
    sendToDebuggersButton->setVisible(Singleton<ZorvaneGlobals>::instance()->isDebugMode());
    // Connecting after the combo box is filled keeps the index change caused by the first
    // addItem() away from the slot.
    QMetaObject::connectSlotsByName(this);
}

SendSignalDialog::~SendSignalDialog() = default;

void SendSignalDialog::setupUi()
{
    setObjectName(QStringLiteral("SendSignalDialog"));
    resize(497, 82);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(tr("Send a Signal"));

    // Built with the dialog as parent, this becomes the dialog's layout; the two rows start
    // without a parent and are owned once addLayout() takes them.
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *label = new QLabel(tr("Send"), this);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout_2->addWidget(label);
    signalCombo = new QComboBox(this);
    // The names of the combo box and the buttons are part of the on_..._... slot names. Renaming
    // an object without its slot breaks the connection at run time, not at compile time.
    signalCombo->setObjectName(QStringLiteral("signalCombo"));
    signalCombo->setEditable(false);
    horizontalLayout_2->addWidget(signalCombo);
    signalSpin = new QSpinBox(this);
    signalSpin->setObjectName(QStringLiteral("signalSpin"));
    // The lower bound of 1 means that "Other" cannot yield 0.
    signalSpin->setRange(1, 127);
    horizontalLayout_2->addWidget(signalSpin);
    auto *label_2 = new QLabel(tr("to"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    horizontalLayout_2->addWidget(label_2);
    groupLabel = new QLabel(this);
    groupLabel->setObjectName(QStringLiteral("groupLabel"));
    // It names the current group as the user or a session file wrote it.
    groupLabel->setTextFormat(Qt::PlainText);
    horizontalLayout_2->addWidget(groupLabel);
    horizontalLayout_2->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout_2);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    helpPushButton = new QPushButton(tr("&Help"), this);
    helpPushButton->setObjectName(QStringLiteral("helpPushButton"));
    helpPushButton->setAutoDefault(false);
    horizontalLayout->addWidget(helpPushButton);
    horizontalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    sendToDebuggersButton = new QPushButton(tr("Send to debuggers"), this);
    sendToDebuggersButton->setObjectName(QStringLiteral("sendToDebuggersButton"));
    sendToDebuggersButton->setAutoDefault(false);
    horizontalLayout->addWidget(sendToDebuggersButton);
    sendToProcessesButton = new QPushButton(tr("Send to processes"), this);
    sendToProcessesButton->setObjectName(QStringLiteral("sendToProcessesButton"));
    // The other buttons are not auto-default, so Enter goes to this one even while one of them has
    // the focus.
    sendToProcessesButton->setAutoDefault(true);
    sendToProcessesButton->setDefault(true);
    horizontalLayout->addWidget(sendToProcessesButton);
    cancelButton = new QPushButton(tr("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    horizontalLayout->addWidget(cancelButton);
    verticalLayout->addLayout(horizontalLayout);
}

// Words the label and the main button after what the focus covers. In group focus without a group,
// the label stays empty and the button keeps the text from setupUi().
void SendSignalDialog::labelTarget(VProcessGroup *group)
{
    switch (Morphable::getFocusMode()) {
    case FocusGroup:
        if (group) {
            const int size = group->getSize();
            const QString word = Nomenclature::process(false, size > 1, false, true);
            // The name is joined outside the arg() chain, so a group called "%1" is shown as
            // written instead of being filled in. A group of 4 reads as its name followed by 4 and
            // the noun in brackets.
            groupLabel->setText(group->getName() + tr(" (%1 %2)").arg(size).arg(word));
            sendToProcessesButton->setText(tr("Send to %1").arg(word));
        }
        break;
    case FocusProcess:
    // Thread focus is worded like process focus, by the current rank: no thread is named.
    case FocusThread:
        groupLabel->setText(tr("%1 %2")
                                    .arg(Nomenclature::process(true, false, false, true))
                                    .arg(VProcess::getCurrentRank()));
        sendToProcessesButton->setText(
                tr("Send to %1").arg(Nomenclature::process(false, false, false, true)));
        break;
    }
}

// Adds at most 31 items, each with its number as item data: a host list of 64 signals gives 1 to
// 31, a list of 10 gives 1 to 10, and an empty one gives none.
void SendSignalDialog::fillSignals()
{
    const QList<Signal> hostSignals = SignalDispositionDialog::hostSignals();
    // An item's number is its place in the host's list.
    for (int n = 1; n <= std::min(ListedSignals, int(hostSignals.size())); ++n)
        signalCombo->addItem(tr("%1 - %2").arg(n).arg(hostSignals.at(n - 1).shortName), n);
}

// A listed item 9 returns 9; "Other" with 40 in the spin box returns 40. Without a current item
// the data converts to 0, so the spin box decides then too.
int SendSignalDialog::getSignal() const
{
    const int number = signalCombo->currentData().toInt();
    return number == 0 ? signalSpin->value() : number;
}

void SendSignalDialog::on_signalCombo_currentIndexChanged(int index)
{
    signalSpin->setVisible(index == signalCombo->count() - 1);
}

void SendSignalDialog::on_sendToProcessesButton_clicked()
{
    // Stored before accept(), because handlers of the dialog's end run inside that call and may
    // already read the target.
    target = QStringLiteral("process");
    accept();
}

void SendSignalDialog::on_sendToDebuggersButton_clicked()
{
    target = QStringLiteral("debugger");
    accept();
}

void SendSignalDialog::on_cancelButton_clicked()
{
    // The target keeps its initial "process" here, so it cannot tell the opener that the user
    // cancelled; the dialog's result does.
    reject();
}

void SendSignalDialog::on_helpPushButton_clicked()
{
    emit launchAssistant(
            QStringLiteral("kiv/controlling_program_execution/signal_handling.html#send-signals"));
}

// A key arrives here only when the focused child widget has left it unhandled. Once shown this
// way, the debuggers' button stays for the life of the dialog.
void SendSignalDialog::keyPressEvent(QKeyEvent *event)
{
    // D shows the debuggers' button, which only debug runs show at once.
    if (event->key() == Qt::Key_D)
        sendToDebuggersButton->show();
    // The base class gets the D key as well as the others, so its own key handling is unaffected.
    FixedHeightDialog::keyPressEvent(event);
}
