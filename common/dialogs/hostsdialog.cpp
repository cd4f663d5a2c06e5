/*
 * Keeps the hosts of a scan as rows of a tree, where each row carries its name, its tick and, in
 * an item role, the last name accepted for it. The constructor first learns whether the hosts come
 * from a file of the user's own, because the writability check, the note, the item flags and the
 * removal rule all depend on that. Rows then enter through setHosts(), Add Host or an import, all
 * by way of appendHost(), and leave through hosts(). Names typed or imported pass
 * hostNameProblem() first. Code that changes rows blocks the tree's signals where hostRenamed()
 * would otherwise take the change for an edit by the user.
 */
#include "common/dialogs/hostsdialog.h"

#include "common/config/kivconfig.h"
#include "common/dialogs/sessiondialogforms.h"
#include "common/portal/portal.h"
#include "common/tasks/nodeprocesslisting.h"
#include "debugger/logbook/boxes/offlineboxes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr Qt::ItemFlags hostFlags = Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
// The name a row was given or last renamed to.
constexpr int AcceptedNameRole = Qt::UserRole;

// Host file: one host name per line, lines ended by "\n" or "\r\n", empty
// lines skipped, a line that starts with "#" a comment, blanks around a name
// dropped, repeated names taken once. Lines that are no host name go to
// refused.
QStringList hostFileNames(const QString &text, QStringList *refused)
{
    // The list keeps the order of the file while the set answers whether a name came before. For
    // example "b\r\n# old\n a \nb\n-x" gives b and a, and puts "-x" in refused.
    QStringList names;
    QSet<QString> seen;
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QStringRef &line : lines) {
        // Lines are split at "\n" alone, so trimming is also what removes the "\r" of a "\r\n"
        // ending.
        const QString name = line.trimmed().toString();
        if (name.isEmpty() || name.startsWith(QLatin1Char('#')))
            continue;
        // Comments are skipped before this test: hostNameProblem() objects to a leading "#" too,
        // and every comment line would otherwise be reported as refused.
        if (!HostsDialog::hostNameProblem(name).isEmpty()) {
            refused->append(name);
            continue;
        }
        // The comparison heeds case, so "Node1" and "node1" in one file are two hosts, unlike in
        // Add Host and renaming.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        names.append(name);
    }
    return names;
}
} // namespace

QString HostsDialog::hostNameProblem(const QString &name)
{
    // The name goes on the command lines of remote-exec and ssh as one
    // word, and into a hosts file as one line.
    if (NodeProcessListing::isAcceptableHostName(name) && !name.startsWith(QLatin1Char('#')))
        return QString();
    return tr("\"%1\" is not a host name: a host name holds no blank or control character and "
              "does not begin with \"-\" or \"#\".")
        .arg(name);
}

HostsDialog::HostsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::HostsDialog>())
{
    ui->setupUi(this);
    initHostList();
    initContextMenu();

    // Without a configuration mUsersFile stays false, and the rows can be edited and removed
    // freely.
    if (KIVConfig *config = KIVConfig::getInstance()) {
        mUsersFile = !config->isOwnNodeListFile();
        if (mUsersFile)
            mFileHosts = config->nodeListFileHosts();
    }
    // Must follow the block above: nodesFileProblem() looks at mUsersFile to decide which file has
    // to be writable.
    const QString problem = nodesFileProblem();
    const bool writable = problem.isEmpty();
    ui->warningIcon->setVisible(!writable);
    ui->warningText->setVisible(!writable);
    if (!writable)
        ui->warningText->setText(problem);
    ui->hostList->setEnabled(writable);
    // The hosts of a file the user keeps are added and removed there.
    ui->addButton->setEnabled(writable && !mUsersFile);
    ui->importButton->setEnabled(writable && !mUsersFile);
    if (mUsersFile)
        addUsersFileNote();

    connect(ui->addButton, &QPushButton::clicked, this, &HostsDialog::addHost);
    connect(ui->deleteButton, &QPushButton::clicked, this, &HostsDialog::deleteHost);
    auto *shortcut = new QShortcut(QKeySequence::Delete, ui->hostList);
    // With the window as context, Delete works while another widget of the dialog has the focus,
    // not just the list.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &HostsDialog::deleteHost);
    connect(ui->importButton, &QPushButton::clicked, this, &HostsDialog::importHosts);
}

HostsDialog::~HostsDialog() = default;

void HostsDialog::initHostList()
{
    ui->hostList->headerItem()->setText(0, tr("Host Name"));
    // The tree widget makes its selection model together with its own model, so it can be
    // connected before there are any rows.
    connect(ui->hostList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HostsDialog::hostSelectionChanged);
    // This signal reports ticks as well as edited names; hostRenamed() tells them apart.
    connect(ui->hostList, &QTreeWidget::itemChanged, this, &HostsDialog::hostRenamed);
}

void HostsDialog::addUsersFileNote()
{
    mUsersFileNote = new QLabel(this);
    mUsersFileNote->setObjectName(QStringLiteral("usersFileNote"));
    mUsersFileNote->setWordWrap(true);
    // File and host names go into this text, and a "<" or "&" in them must not be read as markup.
    mUsersFileNote->setTextFormat(Qt::PlainText);
    // Inserting at the index of the button box pushes the box down, which puts the note right
    // above it.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(box->indexOf(ui->buttonBox), mUsersFileNote);
    updateUsersFileNote();
}

void HostsDialog::updateUsersFileNote()
{
    // The note exists only for a file of the user's own, which the constructor learns from the
    // configuration. This return therefore also guards the use of getInstance() below.
    if (!mUsersFileNote)
        return;
    const QString file = KIVConfig::getInstance()->getNodeListFile(true);
    const QString companion = KIVConfig::disabledNodeListFile(file);
    // Hosts that only the companion still names left the user's file.
    QStringList gone;
    for (int i = 0; i < ui->hostList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ui->hostList->topLevelItem(i);
        if (isRemovable(item))
            gone << QLatin1Char('"') + item->text(0) + QLatin1Char('"');
    }
    // Each text is filled by one arg() call with all its values, which replaces the markers in a
    // single pass. Chained calls would take a "%2" inside a file name for a marker.
    QString text;
    if (gone.isEmpty())
        text = tr("The hosts are those of your file \"%1\": add or remove hosts there. Which of "
                  "them are ticked is kept beside it, in \"%2\".")
                   .arg(file, companion);
    else if (gone.size() == 1)
        text = tr("The hosts are those of your file \"%1\" but %3, which is no longer in it and "
                  "can be removed here: add or remove the others there. Which of them are ticked "
                  "is kept beside it, in \"%2\".")
                   .arg(file, companion, gone.first());
    else
        text = tr("The hosts are those of your file \"%1\" but %3, which are no longer in it and "
                  "can be removed here: add or remove the others there. Which of them are ticked "
                  "is kept beside it, in \"%2\".")
                   .arg(file, companion, gone.join(QLatin1String(", ")));
    mUsersFileNote->setText(text);
}

bool HostsDialog::isRemovable(const QTreeWidgetItem *item) const
{
    // The current text of the row is looked up, with case heeded. Rows of the user's own file
    // cannot be edited, so their text still matches the name read from it.
    return !mUsersFile || !mFileHosts.contains(item->text(0));
}

void HostsDialog::refuse(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    mQuestions.runModal(box);
}

void HostsDialog::hostRenamed(QTreeWidgetItem *item, int column)
{
    if (column != 0)
        return;
    // The role still holds the name from before the edit, which serves both to detect a rename and
    // to undo it.
    const QString accepted = item->data(0, AcceptedNameRole).toString();
    const QString name = item->text(0);
    if (name == accepted)
        return; // a tick, not a new name
    // Both setText() and setData() below would emit itemChanged and enter this method again.
    const QSignalBlocker blocker(ui->hostList);
    const QString problem = hostNameProblem(name);
    if (!problem.isEmpty()) {
        item->setText(0, accepted);
        refuse(tr("Rename Host"), problem);
        return;
    }
    // Two rows of one name are one host on OK: the other row would be lost.
    // Names typed by hand are compared as Add Host compares them.
    for (int i = 0; i < ui->hostList->topLevelItemCount(); ++i) {
        // The row itself is left out, so changing just the case of a name, "node1" to "Node1", is
        // allowed, while "NODE2" is refused if another row reads "node2".
        const QTreeWidgetItem *other = ui->hostList->topLevelItem(i);
        if (other != item && other->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            item->setText(0, accepted);
            refuse(tr("Rename Host"),
                   tr("\"%1\" is already in the list: the host keeps its name \"%2\".")
                       .arg(name, accepted));
            return;
        }
    }
    // From here on the new name is the one a later refused edit falls back to.
    item->setData(0, AcceptedNameRole, name);
}

void HostsDialog::initContextMenu()
{
    mContextMenu = new QMenu(ui->hostList);
    mContextMenu->addAction(tr("&Check"), this, &HostsDialog::check);
    mContextMenu->addAction(tr("&Uncheck"), this, &HostsDialog::uncheck);
    mContextMenu->addSeparator();
    mContextMenu->addAction(tr("&Remove"), this, &HostsDialog::deleteHost);
    ui->hostList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->hostList, &QWidget::customContextMenuRequested, this,
            &HostsDialog::displayContextMenu);
}

void HostsDialog::appendHost(const QString &name, bool checked)
{
    // Setting the flags and the tick would emit itemChanged before the accepted name is stored,
    // and hostRenamed() would compare the name with an empty one and treat the row as renamed.
    const QSignalBlocker blocker(ui->hostList);
    auto *item = new QTreeWidgetItem(ui->hostList, QStringList {name});
    // A host of a file the user keeps is renamed there.
    const Qt::ItemFlags flags = mUsersFile ? hostFlags & ~Qt::ItemIsEditable : hostFlags;
    // The item's default flags, such as selectable and enabled, are kept; the editable flag is
    // cleared first so that hostFlags alone decides about it.
    item->setFlags((item->flags() & ~Qt::ItemIsEditable) | flags);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, AcceptedNameRole, name);
}

void HostsDialog::setHosts(const HostInfoMap &hosts)
{
    for (auto it = hosts.constBegin(); it != hosts.constEnd(); ++it)
        appendHost(it.key(), it.value());
    // Only now are the rows there from which the note finds the hosts that left the user's file.
    updateUsersFileNote();
}

HostInfoMap HostsDialog::hosts() const
{
    HostInfoMap map;
    for (int i = 0; i < ui->hostList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ui->hostList->topLevelItem(i);
        map.insert(item->text(0), item->checkState(0) == Qt::Checked);
    }
    return map;
}

bool HostsDialog::canWriteNodesFile() const
{
    return nodesFileProblem().isEmpty();
}

QString HostsDialog::nodesFileProblem() const
{
    // The questions about files go to the portal and not to the local file system, since the nodes
    // file lies on the portal's host.
    Portal *portal = Portal::getInstance();
    QString path;
    if (KIVConfig *config = KIVConfig::getInstance())
        path = config->getNodeListFile(true);
    if (path.isEmpty())
        path = portal->info().configDir() + QLatin1String("/nodes");
    else if (mUsersFile)
        // Of a file the user named, only the companion is written.
        path = KIVConfig::disabledNodeListFile(path);
    const QString permission = tr("You do not have permission to edit the nodes file.");
    const RemoteFileInfo file = portal->getFileInfo(path);
    // The rights of an existing file settle the matter; its folder counts only when the file has
    // yet to be created.
    if (file.exists)
        return file.isWritable ? QString() : permission;
    // When the portal reports no folder for the missing file, it is derived from the path:
    // "/home/u/nodes" gives "/home/u".
    const QString directory = file.absolutePath.isEmpty() ? QFileInfo(path).absolutePath()
                                                          : file.absolutePath;
    const RemoteFileInfo dir = portal->getFileInfo(directory);
    // A folder that is not there is no matter of permission: the user
    // makes it, or names another file in the options.
    if (!dir.exists)
        return tr("The folder \"%1\" does not exist, so the hosts cannot be stored in \"%2\".")
            .arg(directory, path);
    if (!dir.isDir)
        return tr("\"%1\" is no folder, so the hosts cannot be stored in \"%2\".")
            .arg(directory, path);
    return dir.isWritable ? QString() : permission;
}

void HostsDialog::addHost()
{
    QInputDialog input(this);
    input.setWindowTitle(tr("Add Host"));
    input.setLabelText(tr("Host name:"));
    input.setTextEchoMode(QLineEdit::Normal);
    input.setTextValue(QString());
    if (mQuestions.runModal(input) != QDialog::Accepted)
        return;
    // Blanks around the name are forgiven here, whereas one inside it is refused below.
    const QString name = input.textValue().trimmed();
    if (name.isEmpty())
        return;
    const QString problem = hostNameProblem(name);
    if (!problem.isEmpty()) {
        refuse(tr("Add Host"), problem);
        return;
    }
    for (int i = 0; i < ui->hostList->topLevelItemCount(); ++i) {
        // A name already listed, in whatever case, ends the command without a message and leaves
        // the existing row and its tick alone.
        if (ui->hostList->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return;
    }
    appendHost(name, true);
    // appendHost() hands back no item, so the new row is fetched as the last one. Selecting it
    // also updates the delete button through hostSelectionChanged().
    QTreeWidgetItem *item = ui->hostList->topLevelItem(ui->hostList->topLevelItemCount() - 1);
    ui->hostList->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
}

void HostsDialog::deleteHost()
{
    // A mixed selection loses just its removable rows. They are gathered first and deleted
    // afterwards; the destructor of an item takes it out of the tree.
    QList<QTreeWidgetItem *> doomed;
    for (QTreeWidgetItem *item : ui->hostList->selectedItems()) {
        if (isRemovable(item))
            doomed.append(item);
    }
    qDeleteAll(doomed);
    // Called directly so that the button follows the rows that are left, whatever the selection
    // reported during the deletion.
    hostSelectionChanged();
    updateUsersFileNote();
}

void HostsDialog::importHosts()
{
    const QString fileName
        = mQuestions.askOpenFile(this, tr("Select host file"), QString(), QString());
    if (!fileName.isEmpty())
        importHostFile(fileName);
}

void HostsDialog::importHostFile(const QString &fileName)
{
    QString text;
    QString error;
    // Any result but 0 is a failure; the list is then left untouched.
    if (Portal::getInstance()->readTextFile(fileName, text, &error) != 0) {
        OfflineBoxes::warningMsg(
            this, tr("Import Hosts"),
            tr("The file \"%1\" cannot be opened for reading: %2").arg(fileName, error),
            QString());
        return;
    }
    // One snapshot is enough for the whole loop, because hostFileNames() has already dropped names
    // repeated within the file. Hosts already listed keep their ticks, new ones come in ticked.
    const HostInfoMap present = hosts();
    QStringList refused;
    for (const QString &name : hostFileNames(text, &refused)) {
        if (!present.contains(name))
            appendHost(name, true);
    }
    if (refused.isEmpty())
        return;
    QStringList quoted;
    for (const QString &line : qAsConst(refused))
        quoted << QLatin1Char('"') + line + QLatin1Char('"');
    // Refused lines do not stop an import: the good names are in the list by the time this message
    // shows.
    refuse(tr("Import Hosts"),
           tr("These lines of \"%1\" are not host names and were not imported: %2. A host name "
              "holds no blank or control character and does not begin with \"-\".")
               .arg(fileName, quoted.join(QLatin1String(", "))));
}

void HostsDialog::check()
{
    setChecked(true);
}

void HostsDialog::uncheck()
{
    setChecked(false);
}

void HostsDialog::setChecked(bool checked)
{
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    QList<QTreeWidgetItem *> items = ui->hostList->selectedItems();
    // With nothing selected the change applies to every row. The context menu opens only on a
    // selection, so this serves callers of check(), uncheck() and setChecked().
    if (items.isEmpty()) {
        for (int i = 0; i < ui->hostList->topLevelItemCount(); ++i)
            items.append(ui->hostList->topLevelItem(i));
    }
    for (QTreeWidgetItem *item : items)
        item->setCheckState(0, state);
}

void HostsDialog::hostSelectionChanged()
{
    // One removable row in the selection is enough to enable the button, as deleteHost() passes
    // over the others.
    bool removable = false;
    for (const QTreeWidgetItem *item : ui->hostList->selectedItems())
        removable = removable || isRemovable(item);
    ui->deleteButton->setEnabled(removable);
}

void HostsDialog::displayContextMenu(const QPoint &point)
{
    if (ui->hostList->selectedItems().isEmpty())
        return;
    // A scroll area reports the point in coordinates of its viewport, so the viewport has to map
    // it. popup() returns at once; the menu lives on as a child of the list.
    mContextMenu->popup(ui->hostList->viewport()->mapToGlobal(point));
}

void HostsDialog::on_buttonBox_helpRequested()
{
    // setupUi() connects this slot by its name, built from the object name "buttonBox" and the
    // signal, so renaming either would silently cut the Help button off.
    emit launchAssistant(
        QStringLiteral("kiv/get_started_kiv/attaching_to_running_programs.html#choose-hosts"));
}
