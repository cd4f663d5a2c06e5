#include "common/dialogs/hostsdialog.h"

#include "common/config/kivconfig.h"
#include "common/dialogs/sessiondialogforms.h"
#include "common/portal/portal.h"
#include "debugger/logbook/boxes/offlineboxes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTreeWidget>

namespace {
constexpr Qt::ItemFlags hostFlags = Qt::ItemIsEditable | Qt::ItemIsUserCheckable;

// Host file: one host name per line, lines ended by "\n" or "\r\n", empty
// lines skipped, repeated names taken once; nothing else is trimmed.
QStringList hostFileNames(const QString &text)
{
    QStringList names;
    QSet<QString> seen;
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QStringRef line : lines) {
        // A Windows line end would otherwise become part of the host name.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QString name = line.toString();
        if (seen.contains(name))
            continue;
        seen.insert(name);
        names.append(name);
    }
    return names;
}
} // namespace

HostsDialog::HostsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::HostsDialog>())
{
    ui->setupUi(this);
    initHostList();
    initContextMenu();

    const bool writable = canWriteNodesFile();
    ui->warningIcon->setVisible(!writable);
    ui->warningText->setVisible(!writable);
    ui->hostList->setEnabled(writable);
    ui->addButton->setEnabled(writable);
    ui->importButton->setEnabled(writable);

    connect(ui->addButton, &QPushButton::clicked, this, &HostsDialog::addHost);
    connect(ui->deleteButton, &QPushButton::clicked, this, &HostsDialog::deleteHost);
    auto *shortcut = new QShortcut(QKeySequence::Delete, ui->hostList);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &HostsDialog::deleteHost);
    connect(ui->importButton, &QPushButton::clicked, this, &HostsDialog::importHosts);
}

HostsDialog::~HostsDialog() = default;

void HostsDialog::initHostList()
{
    ui->hostList->headerItem()->setText(0, tr("Host Name"));
    connect(ui->hostList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HostsDialog::hostSelectionChanged);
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

void HostsDialog::appendHost(const QString &name)
{
    auto *item = new QTreeWidgetItem(ui->hostList, QStringList {name});
    item->setFlags(item->flags() | hostFlags);
    item->setCheckState(0, Qt::Checked);
}

void HostsDialog::setHosts(const HostInfoMap &hosts)
{
    for (auto it = hosts.constBegin(); it != hosts.constEnd(); ++it) {
        auto *item = new QTreeWidgetItem(ui->hostList, QStringList {it.key()});
        item->setFlags(item->flags() | hostFlags);
        item->setCheckState(0, it.value() ? Qt::Checked : Qt::Unchecked);
    }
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
    Portal *portal = Portal::getInstance();
    QString path;
    if (KIVConfig *config = KIVConfig::getInstance())
        path = config->getNodeListFile(true);
    if (path.isEmpty())
        path = portal->info().configDir() + QLatin1String("/nodes");
    const RemoteFileInfo file = portal->getFileInfo(path);
    if (file.exists)
        return file.isWritable;
    const QString directory = file.absolutePath.isEmpty() ? QFileInfo(path).absolutePath()
                                                          : file.absolutePath;
    const RemoteFileInfo dir = portal->getFileInfo(directory);
    return dir.exists && dir.isDir && dir.isWritable;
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
    const QString name = input.textValue();
    if (name.isEmpty())
        return;
    for (int i = 0; i < ui->hostList->topLevelItemCount(); ++i) {
        if (ui->hostList->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return;
    }
    appendHost(name);
    QTreeWidgetItem *item = ui->hostList->topLevelItem(ui->hostList->topLevelItemCount() - 1);
    ui->hostList->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
}

void HostsDialog::deleteHost()
{
    qDeleteAll(ui->hostList->selectedItems());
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
    if (Portal::getInstance()->readTextFile(fileName, text, &error) != 0) {
        OfflineBoxes::warningMsg(
            this, tr("Import Hosts"),
            tr("The file \"%1\" cannot be opened for reading: %2").arg(fileName, error),
            QString());
        return;
    }
    const HostInfoMap present = hosts();
    for (const QString &name : hostFileNames(text)) {
        if (!present.contains(name))
            appendHost(name);
    }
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
    if (items.isEmpty()) {
        for (int i = 0; i < ui->hostList->topLevelItemCount(); ++i)
            items.append(ui->hostList->topLevelItem(i));
    }
    for (QTreeWidgetItem *item : items)
        item->setCheckState(0, state);
}

void HostsDialog::hostSelectionChanged()
{
    ui->deleteButton->setEnabled(!ui->hostList->selectedItems().isEmpty());
}

void HostsDialog::displayContextMenu(const QPoint &point)
{
    if (ui->hostList->selectedItems().isEmpty())
        return;
    mContextMenu->popup(ui->hostList->viewport()->mapToGlobal(point));
}

void HostsDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(
        QStringLiteral("kiv/get_started_kiv/attaching_to_running_programs.html#choose-hosts"));
}
