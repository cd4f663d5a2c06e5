/*
 * Gathers an executable and a list of core files, and checks them through the portal before
 * handing them on. The setters and the file choosers write into the form's widgets, which are the
 * only store of the names, and each such change updates the Ok button. Accepting reads the names
 * back, runs checkCores and emits openCores only if that agrees. Choosers and message boxes go
 * through mQuestions.
 */
#include "common/dialogs/coredialog.h"

#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/guiutil.h"
#include "platform/kiv-util/pathstring.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

namespace {
// Limits how many names a warning lists: of five missing cores the first three are shown, while a
// shorter list is shown whole.
constexpr int MaxNamedCores = 3;

QString friendlyName()
{
    ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}
} // namespace

CoreDialog::CoreDialog(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    GuiUtil::applyLaunchDialogAttributes(this);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

    connect(fileSelectCores, &QPushButton::clicked, this, &CoreDialog::selectCores);
    connect(fileSelectApplication, &QPushButton::clicked, this, &CoreDialog::selectApplication);
    connect(appName, &QLineEdit::textChanged, this, &CoreDialog::appChanged);
    connect(deleteButton, &QPushButton::clicked, this, &CoreDialog::deleteItems);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Delete), cores);
    // Delete then works while the dialog's window is active, not only with the focus in the list.
    // With nothing selected, deleteItems removes nothing.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &CoreDialog::deleteItems);
    connect(cores, &QListWidget::itemSelectionChanged, this, &CoreDialog::selectionChanged);
    // No selection has changed yet, so this call gives the Delete button its first state,
    // disabled.
    selectionChanged();
}

CoreDialog::~CoreDialog() = default;

bool CoreDialog::event(QEvent *event)
{
    // The signals go out before QDialog handles the event, which is passed on in either case.
    if (event->type() == QEvent::Show)
        emit showing();
    else if (event->type() == QEvent::Hide)
        emit hiding();
    return QDialog::event(event);
}

QStringList CoreDialog::coreNames() const
{
    QStringList names;
    names.reserve(cores->count());
    for (int i = 0; i < cores->count(); ++i)
        names.append(cores->item(i)->text());
    return names;
}

void CoreDialog::setOkFromList()
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(cores->count() > 0);
}

void CoreDialog::setAppName(const QString &name)
{
    appName->setText(name);
}

void CoreDialog::setCoreNames(const QStringList &names)
{
    cores->clear();
    // Called for an empty list too, as it also brings the Ok button in line with the emptied
    // widget.
    addCoreNames(names);
}

void CoreDialog::addCoreNames(const QStringList &names)
{
    for (const QString &name : names) {
        // The search runs against the widget as it fills, so repeats within one call are caught as
        // well: a, b, a adds two items. Only the text is compared, so one file under two spellings
        // of its path is listed twice.
        if (name.isEmpty() || !cores->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            continue;
        cores->addItem(name);
    }
    setOkFromList();
}

void CoreDialog::deleteItems()
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems() returns a list of
    // its own, so the loop is not disturbed by the removals.
    qDeleteAll(cores->selectedItems());
    setOkFromList();
}

void CoreDialog::selectionChanged()
{
    deleteButton->setEnabled(!cores->selectedItems().isEmpty());
}

// Runs on every change of the text, by typing or by setAppName, and asks the portal each time.
void CoreDialog::appChanged(const QString &text)
{
    buttonBox->button(QDialogButtonBox::Ok)
        ->setEnabled(Portal::getInstance()->fileExists(text) && cores->count() > 0);
}

QString CoreDialog::directoryOf(const QString &path) const
{
    if (path.isEmpty())
        return QString();
    // Variables are expanded first, since one of them may stand for the directory part itself.
    return PathString(Portal::getInstance()->expandVariables(path)).path();
}

void CoreDialog::selectCores()
{
    const QString directory = cores->count() > 0 ? directoryOf(cores->item(0)->text()) : QString();
    addCoreNames(mQuestions.askOpenFiles(this, tr("Choose Core Files"), directory));
}

void CoreDialog::selectApplication()
{
    const QString chosen
        = mQuestions.askExecutable(this, tr("Choose Application"), directoryOf(appName->text()));
    if (chosen.isEmpty())
        return;
    // Must come before checkParams, which reads the path from the widget. Setting it also triggers
    // appChanged when the text differs.
    appName->setText(chosen);
    checkParams();
}

void CoreDialog::warn(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, friendlyName(), text, QMessageBox::Ok, this);
    mQuestions.runModal(box);
}

void CoreDialog::checkParams()
{
    Portal *portal = Portal::getInstance();
    const QString text = appName->text();
    // The portal's current directory as text gets no warning, although the directory case below
    // would otherwise report it.
    if (portal->getFileInfo(QStringLiteral(".")).absoluteFilePath == text)
        return;
    // The order of the cases matters: a directory can carry execute permission, so it is tested
    // before isExecutable. Each case only warns, and the chosen path stays in place.
    const RemoteFileInfo info = portal->getFileInfo(text);
    if (!info.exists) {
        // With a remote in use, a file absent here is no reason to warn; the directory and
        // permission warnings are still given.
        if (RemoteLaunchManager::isAnyRemote())
            return;
        warn(tr("The file \"%1\" does not exist on this machine.\n%2 may be unable to start this "
                "application unless it exists on the nodes.")
                 .arg(text, friendlyName()));
    } else if (info.isDir) {
        warn(tr("The file \"%1\" is a directory on this machine.\n%2 may be unable to start this "
                "application unless it exists as a file on the nodes.")
                 .arg(text, friendlyName()));
    } else if (!info.isExecutable) {
        warn(tr("The file \"%1\" is not executable on this machine.\n%2 may be unable to start "
                "this application unless it exists as a file on the nodes.")
                 .arg(text, friendlyName()));
    }
}

bool CoreDialog::checkCores(const QStringList &coreFiles)
{
    Portal *portal = Portal::getInstance();
    const RemoteFileInfo executable = portal->getFileInfo(appName->text());
    QStringList missing;
    QStringList older;
    for (const QString &core : coreFiles) {
        const RemoteFileInfo info = portal->getFileInfo(core);
        if (!info.exists)
            missing.append(core);
        else if (info.lastModified < executable.lastModified)
            older.append(core);
    }

    QString message;
    if (!older.isEmpty()) {
        message = tr("Some of the core files are older than the chosen executable.\nIf you have "
                     "changed the program since these were generated then they will not work "
                     "correctly:\n\n")
            + older.mid(0, MaxNamedCores).join(QLatin1String(", "));
    }
    if (!missing.isEmpty()) {
        // Assigns rather than appends, so when some cores are missing and others older, only the
        // missing ones are named.
        message = tr("Some of the core files cannot be found:\n\n")
            + missing.mid(0, MaxNamedCores).join(QLatin1String(", "));
    }
    if (message.isEmpty())
        return true;

    message += tr("\n\nUse these files anyway?");
    QMessageBox box(QMessageBox::Warning, tr("Open Core Files"), message,
                    QMessageBox::Ok | QMessageBox::Cancel);
    // Only the label changes; the button keeps its Ok id, which the result is compared with. Any
    // other way out of the box counts as a refusal.
    box.button(QMessageBox::Ok)->setText(tr("Use these anyway"));
    return mQuestions.runModal(box) == QMessageBox::Ok;
}

void CoreDialog::setRunning(bool running)
{
    // Disables the box as a whole, so the Ok button's own state is kept and shows again once the
    // run has ended.
    buttonBox->setEnabled(!running);
}

void CoreDialog::accept()
{
    // Taken once, so that the list checked is the list emitted. On a refusal the dialog stays open
    // with its contents, because QDialog::accept is not reached.
    const QStringList names = coreNames();
    if (!checkCores(names))
        return;
    emit openCores(appName->text(), names);
    QDialog::accept();
}

void CoreDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(
        QStringLiteral("kiv/get_started_kiv/opening_core_files.html#open-core-files"));
}
