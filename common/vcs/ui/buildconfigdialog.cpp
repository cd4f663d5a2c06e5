/*
 * Shows a modal form with a command line and a directory line, each with a button that picks a
 * path, and hands both texts on when the user accepts. The two line edits are the only store: the
 * setters write to them, and the getters and the emitted signal read from them. A picked command
 * file goes through applyChosenCommandFile(), which may fill in an empty directory and writes the
 * command as a path quoted for a shell. Text typed by hand goes out as it stands, so it can be a
 * whole command line with arguments.
 */
#include "common/vcs/ui/buildconfigdialog.h"

#include "common/widgets/filedialog.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The form's texts keep the form's own translation context.
QString formText(const char *text)
{
    return QCoreApplication::translate("BuildConfigDialog", text);
}

} // namespace

BuildConfigDialog::BuildConfigDialog(QWidget *parent)
    : FixedHeightDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BuildConfigDialog"));
    resize(619, 131);
    setModal(true);
    setWindowTitle(formText("Build Configuration"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    const QIcon folder(QStringLiteral(":/folder.png"));
    auto *commandLabel = new QLabel(formText("&Build command: "), this);
    commandLabel->setObjectName(QStringLiteral("label_2"));
    m_buildCommand = new QLineEdit(this);
    m_buildCommand->setObjectName(QStringLiteral("buildCommand"));
    // A label takes no input itself: the key marked by the ampersand in its text moves the focus
    // to its buddy.
    commandLabel->setBuddy(m_buildCommand);
    m_commandButton = new QToolButton(this);
    m_commandButton->setObjectName(QStringLiteral("mCommandOpenFileDialogButton"));
    m_commandButton->setIcon(folder);
    auto *dirLabel = new QLabel(formText("&Working directory: "), this);
    dirLabel->setObjectName(QStringLiteral("label"));
    m_workingDir = new QLineEdit(this);
    m_workingDir->setObjectName(QStringLiteral("workingDir"));
    dirLabel->setBuddy(m_workingDir);
    m_workingDirButton = new QToolButton(this);
    m_workingDirButton->setObjectName(QStringLiteral("mWorkingDirOpenFileDialogButton"));
    m_workingDirButton->setIcon(folder);
    grid->addWidget(commandLabel, 0, 0);
    grid->addWidget(m_buildCommand, 0, 1);
    grid->addWidget(m_commandButton, 0, 2);
    grid->addWidget(dirLabel, 1, 0);
    grid->addWidget(m_workingDir, 1, 1);
    grid->addWidget(m_workingDirButton, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_errorMessage = new QLabel(this);
    m_errorMessage->setObjectName(QStringLiteral("mErrorMessage"));
    QFont errorFont = m_errorMessage->font();
    errorFont.setPointSize(13);
    m_errorMessage->setFont(errorFont);
    QPalette palette = m_errorMessage->palette();
    // A palette keeps its colour groups apart, so red has to be set for the active and the
    // inactive window alike, or the text would change colour when the window loses the focus.
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(240, 5, 5));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(240, 5, 5));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(159, 158, 158));
    m_errorMessage->setPalette(palette);
    m_applyButton = new QPushButton(formText("Ok"), this);
    m_applyButton->setObjectName(QStringLiteral("mApplyButton"));
    m_applyButton->setDefault(true);
    m_cancelButton = new QPushButton(formText("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("mCancelButton"));
    m_cancelButton->setCheckable(false);
    m_cancelButton->setDefault(false);
    // Push buttons in a dialog are auto-default, and a focused one would take Enter over from the
    // default button. Turning that off keeps Enter with Ok.
    m_cancelButton->setAutoDefault(false);
    buttons->addWidget(m_errorMessage);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_cancelButton);

    layout->addLayout(grid);
    layout->addLayout(buttons);

    m_buildCommand->clear();
    m_workingDir->clear();
    connect(m_commandButton, &QToolButton::clicked, this,
            &BuildConfigDialog::openCommandFileDialog);
    connect(m_workingDirButton, &QToolButton::clicked, this,
            &BuildConfigDialog::openWorkingDirFileDialog);
    connect(m_applyButton, &QPushButton::clicked, this, &BuildConfigDialog::onApplyClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &BuildConfigDialog::onCancelClicked);
}

// Returns the dialog itself so that calls can be chained, as BuildManager::showConfigDialog()
// does.
BuildConfigDialog *BuildConfigDialog::setBuildCommand(const QString &command)
{
    m_buildCommand->setText(command);
    return this;
}

BuildConfigDialog *BuildConfigDialog::setWorkingDir(const QString &directory)
{
    m_workingDir->setText(directory);
    return this;
}

QString BuildConfigDialog::buildCommand() const
{
    return m_buildCommand->text();
}

QString BuildConfigDialog::workingDir() const
{
    return m_workingDir->text();
}

// A text that matches the pattern is returned unchanged; any other is put in single quotes. The
// pattern needs at least one character, so an empty text becomes a pair of quotes and still counts
// as a word.
QString BuildConfigDialog::shellQuoted(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:,@%=-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    // A single quote cannot stand inside single quotes, so each one closes the quoted part, adds
    // an escaped quote and opens the next part: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// An empty name changes nothing. The directory is filled in before it is compared, so an empty one
// always leads to the short form: /src/build.sh gives the directory /src and the command
// ./build.sh. If the directory already is /tmp, it stays and the command becomes /src/build.sh.
// The ./ goes on before the quoting, so that both make one word, as in './my build.sh'.
void BuildConfigDialog::applyChosenCommandFile(const QString &file)
{
    if (file.isEmpty())
        return;
    const PathString path(file);
    const QString directory = path.path();
    if (m_workingDir->text().isEmpty())
        m_workingDir->setText(directory);
    // "sh -c build.sh" would search PATH: a file is named by a path.
    if (PathString::fileNamesEqual(m_workingDir->text(), directory))
        m_buildCommand->setText(shellQuoted(QStringLiteral("./") + path.fileName()));
    else
        m_buildCommand->setText(shellQuoted(file));
}

void BuildConfigDialog::openCommandFileDialog()
{
    applyChosenCommandFile(FileDialog::getSourceCodeFileName(
        this, formText("Select Build Command"), m_workingDir->text(), QString(), nullptr, {}));
}

void BuildConfigDialog::openWorkingDirFileDialog()
{
    const QString directory = FileDialog::getSourceCodeExistingDirectory(
        this, formText("Select Working Directory"), QString(), QFileDialog::ShowDirsOnly);
    if (!directory.isEmpty())
        m_workingDir->setText(directory);
}

// The texts are read after accept(), which hides the dialog but keeps its fields. Empty texts are
// passed on too; BuildManager::build() opens the form again if either is empty.
void BuildConfigDialog::onApplyClicked()
{
    accept();
    emit requestBuildConfiguration(m_buildCommand->text(), m_workingDir->text());
}

// Emits rejected(), on which BuildManager drops the build that was waiting for the form. Escape
// and closing the window end in reject() as well.
void BuildConfigDialog::onCancelClicked()
{
    reject();
}
