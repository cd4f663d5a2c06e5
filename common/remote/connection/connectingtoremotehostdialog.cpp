/*
 * Presents one connection attempt, from the busy bar to its outcome. While the attempt runs the
 * button box holds a single Cancel button; success, failure and cancelling each replace it with
 * OK, and which of the two exists is how the dialog knows its phase. Failure and cancelling also
 * go through a common ending that may offer the discard check box. The terminal pane reports when
 * it is shown or hidden, and the dialog's height constraint follows it.
 */
#include "common/remote/connection/connectingtoremotehostdialog.h"

#include "common/remote/connection/autoterminalwidget.h"
#include "common/remote/remoteportal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ConnectingToRemoteHostDialog::ConnectingToRemoteHostDialog(const QString &hostName,
                                                           QWidget *parent)
    : FixedHeightDialog(parent)
    , mHostName(hostName)
{
    setObjectName(QStringLiteral("ConnectingToRemoteHostDialog"));
    resize(492, 319);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setWindowTitle(tr("Connect to Remote Host"));

    mLayout = new QVBoxLayout(this);
    mLayout->setObjectName(QStringLiteral("verticalLayout"));
    mMessageLabel = new QLabel(tr("Connecting..."), this);
    mMessageLabel->setObjectName(QStringLiteral("messageLabel"));
    mMessageLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    mLayout->addWidget(mMessageLabel);
    mProgressBar = new QProgressBar(this);
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    // With minimum and maximum both 0 the bar shows a busy animation instead of a percentage.
    mProgressBar->setMaximum(0);
    mProgressBar->setValue(-1);
    mProgressBar->setTextVisible(false);
    mLayout->addWidget(mProgressBar);
    mTerminalWidget = new AutoTerminalWidget(this);
    mTerminalWidget->setObjectName(QStringLiteral("terminalWidget"));
    mLayout->addWidget(mTerminalWidget);
    mDiscardRequest = new QCheckBox(tr("Discard reverse connect request"), this);
    mDiscardRequest->setObjectName(QStringLiteral("cbxDiscardRequest"));
    mLayout->addWidget(mDiscardRequest);
    mButtonBox = new QDialogButtonBox(Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->setStandardButtons(QDialogButtonBox::Cancel);
    mLayout->addWidget(mButtonBox);
    // OK reaches accept() through the box's signal, so this connection outlives the exchange of
    // buttons in showOkButton().
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &ConnectingToRemoteHostDialog::reject);

    connect(mTerminalWidget, &AutoTerminalWidget::visibilityChanged, this,
            &ConnectingToRemoteHostDialog::updateFixedHeightConstraint);

    mMessageLabel->setText(QStringLiteral("Connecting to %1 ...").arg(mHostName));
    mProgressBar->show();

    // An action-role button emits neither accepted nor rejected: Cancel does
    // only what the one who connects its click decides.
    mButtonBox->setEnabled(true);
    mButtonBox->clear();
    // Kept in a member because an added action button has no standard role by which the box could
    // find it again.
    mCancelButton = mButtonBox->addButton(QStringLiteral("Cancel"), QDialogButtonBox::ActionRole);

    mDiscardRequest->hide();
    mLayout->setAlignment(mDiscardRequest, Qt::AlignRight);

    resize(sizeHint());
    // QDialog places itself over its parent when shown only while this flag is clear.
    setAttribute(Qt::WA_Moved, false);
}

ConnectingToRemoteHostDialog::~ConnectingToRemoteHostDialog() = default;

void ConnectingToRemoteHostDialog::setRemotePortal(RemotePortal *portal)
{
    // Text and prompt count of an earlier connection go before the new terminal is attached, so
    // old prompts cannot hide a new one. Without a terminal the whole pane disappears, toggle
    // button included.
    mTerminalWidget->reset();
    Terminal *terminal = portal ? portal->terminal() : nullptr;
    if (terminal) {
        mTerminalWidget->setTerminal(terminal);
        mTerminalWidget->show();
    } else {
        mTerminalWidget->hide();
    }
}

void ConnectingToRemoteHostDialog::setDiscardRequestOptionVisible(bool visible)
{
    // Only remembered here; endAttempt() reads it, so it has to be set before the attempt is
    // reported as failed or cancelled.
    mDiscardRequestOptionVisible = visible;
}

bool ConnectingToRemoteHostDialog::isDiscardRequest() const
{
    return mDiscardRequest->isChecked();
}

void ConnectingToRemoteHostDialog::onConnectSuccess()
{
    mMessageLabel->setText(QStringLiteral("Connected to %1.").arg(mHostName));
    mProgressBar->hide();
    // Success skips endAttempt(), so the discard option is not offered for a connection that was
    // made.
    showOkButton();
    mTerminalWidget->showTerminal();
    setModal(false);
    setWindowModality(Qt::NonModal);
}

void ConnectingToRemoteHostDialog::onConnectFailure(const QString &reason)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the host name or the
    // reason stays as it is.
    if (reason.isEmpty())
        mMessageLabel->setText(QStringLiteral("Connection to %1 failed.").arg(mHostName));
    else
        mMessageLabel->setText(
            QStringLiteral("Connection to %1 failed.\n\n%2").arg(mHostName, reason));
    endAttempt();
}

void ConnectingToRemoteHostDialog::setCancelled()
{
    mMessageLabel->setText(QStringLiteral("Connection to %1 cancelled.").arg(mHostName));
    endAttempt();
}

void ConnectingToRemoteHostDialog::internalFailureHandling()
{
    // Ends the attempt but leaves the message as it stands.
    endAttempt();
}

void ConnectingToRemoteHostDialog::endAttempt()
{
    // The box starts ticked: isDiscardRequest() then answers true unless the user unticks it.
    if (mDiscardRequestOptionVisible) {
        mDiscardRequest->show();
        mDiscardRequest->setChecked(true);
    }
    mProgressBar->hide();
    showOkButton();
}

void ConnectingToRemoteHostDialog::showOkButton()
{
    // Clearing deletes the Cancel button, and with it whatever was connected
    // to its click.
    mButtonBox->clear();
    // The button is gone after the clear, and reject() tests this pointer before clicking it.
    mCancelButton = nullptr;
    mButtonBox->addButton(QDialogButtonBox::Ok);
}

void ConnectingToRemoteHostDialog::reject()
{
    // The base reject() is not called. With OK present the click leads to accept() and closes the
    // dialog; with Cancel it only tells whoever is connected, and the dialog stays open until they
    // close it.
    if (QPushButton *ok = mButtonBox->button(QDialogButtonBox::Ok))
        ok->click();
    else if (mCancelButton)
        mCancelButton->click();
}

void ConnectingToRemoteHostDialog::resetTerminal()
{
    mTerminalWidget->setTerminal(nullptr);
}

void ConnectingToRemoteHostDialog::updateFixedHeightConstraint(bool terminalVisible)
{
    // The height is held fixed only while the terminal is hidden; once it is shown, the constraint
    // is lifted.
    setFixedHeightConstraint(!terminalVisible);
}
