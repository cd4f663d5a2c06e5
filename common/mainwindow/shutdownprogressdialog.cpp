/*
 * Lays out four rows, each an image beside a text, and moves them on as the owner reports
 * progress. setStepsCompleted changes the images, setMpirunCommand the wording and visibility of
 * the third row, and setTerminateEnabled decides when its button can be pressed. A press is
 * remembered and passed on by signal; nothing is terminated here. Texts are set in retranslateUi
 * so that a language change can repeat them.
 */
#include "common/mainwindow/shutdownprogressdialog.h"

#include "common/startup/branding.h"
#include "common/startup/cachedicon.h"
#include "debugger/logbook/watchdog/offlinewatchdog.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

// The step images live in the compiled-in resources of a static library.
static void initShutdownResources()
{
    // The macro declares a function of the resource file at global scope, so it must be used
    // outside any namespace. Without the call the linker may leave the resources out, and the
    // images would not load.
    Q_INIT_RESOURCE(resources);
}

namespace {

const char kTickImage[] = ":/shutdownProgressDialog/tick.xpm";
const char kCurrentImage[] = ":/shutdownProgressDialog/current.xpm";
const char kEmptyImage[] = ":/shutdownProgressDialog/empty.xpm";

} // namespace

ShutdownProgressDialog::ShutdownProgressDialog(QWidget *parent)
    : QDialog(parent, (Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint)
                          & ~Qt::WindowContextHelpButtonHint)
{
    // Has to precede setupUi, which already loads the empty image from these resources.
    initShutdownResources();
    setupUi();
    setWindowIcon(CachedIcon(QLatin1String(Branding::SuiteIconName)).icon());
    connect(terminateButton, &QPushButton::clicked, this,
            &ShutdownProgressDialog::terminateClicked);
    // A long shutdown is not a hang of the offline run.
    OfflineWatchdog::excludeFromWatchdog(this);
}

ShutdownProgressDialog::~ShutdownProgressDialog() = default;

void ShutdownProgressDialog::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ShutdownProgressDialog"));
    setModal(true);
    resize(333, 164);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Ties the window to its size hint, so it shrinks or grows by itself when the launcher row is
    // hidden or shown.
    gridLayout->setSizeConstraint(QLayout::SetFixedSize);

    const QPixmap empty(QString::fromLatin1(kEmptyImage));
    const auto makeTick = [this, &empty](const char *name, int row) {
        auto *tick = new QLabel(this);
        tick->setObjectName(QLatin1String(name));
        tick->setPixmap(empty);
        gridLayout->addWidget(tick, row, 0);
        return tick;
    };
    const auto makeLabel = [this](const char *name, int row) {
        auto *text = new QLabel(this);
        text->setObjectName(QLatin1String(name));
        text->setMinimumHeight(32);
        gridLayout->addWidget(text, row, 1);
        return text;
    };
    tick_1 = makeTick("tick_1", 0);
    label_4 = makeLabel("label_4", 0);
    tick_2 = makeTick("tick_2", 1);
    label = makeLabel("label", 1);
    tick_3 = makeTick("tick_3", 2);
    mpirun_label = makeLabel("mpirun_label", 2);
    terminateButton = new QPushButton(this);
    terminateButton->setObjectName(QStringLiteral("terminateButton"));
    // Stays disabled until the owner calls setTerminateEnabled.
    terminateButton->setEnabled(false);
    // Keeps Enter from pressing Terminate by accident.
    terminateButton->setAutoDefault(false);
    gridLayout->addWidget(terminateButton, 2, 2);
    tick_4 = makeTick("tick_4", 3);
    label_3 = makeLabel("label_3", 3);

    retranslateUi();
}

void ShutdownProgressDialog::retranslateUi()
{
    setWindowTitle(tr("End Session"));
    label_4->setText(tr("Starting session shutdown"));
    label->setText(tr("Quitting debuggers"));
    label_3->setText(tr("Cleaning up session"));
    terminateButton->setText(tr("&Terminate"));
    // The stored command is used again here, so a language change does not fall back to the
    // general wording.
    if (mMpirunCommand.isEmpty())
        mpirun_label->setText(tr("Waiting for mpirun to finish"));
    else
        mpirun_label->setText(tr("Waiting for %0 to finish").arg(mMpirunCommand));
}

void ShutdownProgressDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void ShutdownProgressDialog::setStepsCompleted(int n)
{
    const QPixmap tick(QString::fromLatin1(kTickImage));
    const QPixmap current(QString::fromLatin1(kCurrentImage));
    QLabel *const rows[] = { tick_1, tick_2, tick_3, tick_4 };
    // With n = 2, rows 0 and 1 get the tick, row 2 the current image, and row 3 is left alone. The
    // launcher row, row 2, is counted even while it is hidden.
    for (int row = 0; row < 4; ++row) {
        if (row < n)
            rows[row]->setPixmap(tick);
        else if (row == n)
            rows[row]->setPixmap(current);
    }
}

void ShutdownProgressDialog::setMpirunCommand(const QString &command)
{
    mMpirunCommand = command;
    const bool shown = !command.isEmpty();
    if (shown)
        mpirun_label->setText(tr("Waiting for %0 to finish").arg(command));
    tick_3->setVisible(shown);
    mpirun_label->setVisible(shown);
    terminateButton->setVisible(shown);
}

void ShutdownProgressDialog::setTerminateEnabled(bool enabled)
{
    terminateButton->setEnabled(enabled);
}

void ShutdownProgressDialog::terminateClicked()
{
    // Set before the signal goes out, so a receiver that asks isTerminated already gets true.
    // Disabling the button stops a second request from the same window.
    terminated = true;
    terminateButton->setEnabled(false);
    emit terminate();
}

// Only hides, unlike QDialog::done(int), which also sets a result and emits finished.
void ShutdownProgressDialog::done()
{
    hide();
}
