#include "common/mainwindow/sessionboxes.h"

#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/vsystem2.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr int defaultOfflineConnectMs = 30000;

} // namespace

SessionBoxes::SessionBoxes(VSystem2 *session, QObject *parent)
    : QObject(parent)
    , mSession(session)
{
    if (!session)
        return;
    connect(session, &VSystem2::startupTimeoutQuestion, this, &SessionBoxes::askTimeout);
    connect(session, &VSystem2::startupTimeoutWithdrawn, this, &SessionBoxes::closeTimeout);
    connect(session, &VSystem2::versionWarning, this, &SessionBoxes::warnVersion);
}

// An open box stays with its window; its answer goes nowhere once the
// session is gone.
SessionBoxes::~SessionBoxes() = default;

SessionBoxes *SessionBoxes::forSession(VSystem2 *session)
{
    if (!session)
        return nullptr;
    if (auto *boxes = session->findChild<SessionBoxes *>(QString(), Qt::FindDirectChildrenOnly))
        return boxes;
    return new SessionBoxes(session, session);
}

QMessageBox *SessionBoxes::timeoutBox() const
{
    return mTimeoutBox.data();
}

void SessionBoxes::askTimeout(const QString &text)
{
    // A box still open from an earlier time-out gives way to the new text.
    if (mTimeoutBox) {
        mTimeoutBox->disconnect(this);
        delete mTimeoutBox.data();
    }
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Startup Timeout"), text,
                                QMessageBox::NoButton, mSession->dialogParent());
    box->setObjectName(QStringLiteral("StartupTimeoutMessageBox"));
    box->addButton(tr("Wait"), QMessageBox::AcceptRole);
    QPushButton *abort = box->addButton(QMessageBox::Abort);
    mTimeoutBox = box;
    OfflineBoxes::answer(box, QMessageBox::Abort,
                           OfflineSupport::timeout(QStringLiteral("CONNECT"),
                                                   defaultOfflineConnectMs));
    // The start-up goes on while the user reads; the answer goes back to the
    // session when the box closes.
    connect(box, &QMessageBox::finished, this, [this, box, abort]() {
        const bool aborted = box->clickedButton() == abort;
        box->deleteLater();
        if (mTimeoutBox == box)
            mTimeoutBox = nullptr;
        if (mSession)
            mSession->timeoutAnswered(aborted);
    });
    box->setModal(true);
    box->show();
}

void SessionBoxes::closeTimeout()
{
    // Closed as if Wait had been chosen.
    if (mTimeoutBox)
        mTimeoutBox->accept();
}

void SessionBoxes::warnVersion(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Version Warning"), text, QMessageBox::Ok,
                                nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setModal(true);
    box->setObjectName(QStringLiteral("DebuggerVersionCheckMessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
