#include "debugger/control/messagequeuedialog.h"

#include "debugger/session/vprocessgroup.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

MessageQueueDialog::MessageQueueDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageQueueDialog"));
    setWindowTitle(tr("Message Queues"));
    resize(830, 777);
    setSizeGripEnabled(true);
    // A plain window that can be minimised and maximised, not a dialog.
    setWindowFlags((windowFlags() & ~Qt::Dialog) | Qt::Window | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    mGroupLabel = new QLabel(this);
    mGroupLabel->setObjectName(QStringLiteral("mGroupLabel"));
    layout->addWidget(mGroupLabel);
    mLibraryLabel = new QLabel(this);
    mLibraryLabel->setObjectName(QStringLiteral("mLibraryLabel"));
    mLibraryLabel->setWordWrap(true);
    mLibraryLabel->hide();
    layout->addWidget(mLibraryLabel);
    layout->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            &MessageQueueDialog::on_buttonBox_helpRequested);
    currentGroupChanged();
}

MessageQueueDialog::~MessageQueueDialog() = default;

void MessageQueueDialog::setMessageQueueLibraryFailed(bool failed)
{
    mLibraryFailed = failed;
    mLibraryLabel->setText(failed ? tr("The message queue library could not be loaded: the "
                                       "message queues cannot be shown.")
                                  : QString());
    mLibraryLabel->setVisible(failed);
}

void MessageQueueDialog::clear()
{
    mGroupLabel->clear();
    mGroupName.clear();
}

void MessageQueueDialog::currentGroupChanged()
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    mGroupName = group ? group->getName() : QString();
    mGroupLabel->setText(group ? tr("Group: %1").arg(mGroupName) : tr("No current group"));
}

void MessageQueueDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral("kiv/message_queues/index.html#message-queues"));
}
