// The debugger's editor: the variable names and enclosing statements of
// each line, from the scanner programs, and the static checker's warnings.

#include "common/editor/kivcodeeditor.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/portal/maybe.h"
#include "common/launch/portalutils.h"
#include "common/portal/maybe.h"
#include "common/portal/portal.h"
#include "common/projectfiles/filetypes.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QTextBlock>

#include <algorithm>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Enough for any real project; keeps the checker's command line bounded.
constexpr int MaxIncludeDirectories = 100;
// Far beyond any real source file: a garbage line number in a scanner's
// output must not make the table take all memory.
constexpr int MaxScannedLines = 1 << 24;

// Ends the output of a scanner run through the shell: its exit status
// follows. No scanner writes a "#" at the start of a record.
const QString ExitMark = QStringLiteral("#strix-scanner-exit:");

QString shellQuoted(const QString &word)
{
    QString quoted = word;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Runs a scanner command through the portal with the file as its input. The
// portal gives a helper's output but not how it ended, and a scanner that
// stops on an error (its input buffer overflowing, say) has written only
// part of its records: so a shell runs it and prints its exit status after
// the output. True with the output lines when the scanner ended with status
// 0; otherwise false, with a line in the log.
bool runScanner(Portal &portal, const QString &command, const QString &path, QStringList &output)
{
    QStringList words;
    for (const QString &word : QProcess::splitCommand(command))
        words.append(shellQuoted(word));
    const QString script = words.join(QLatin1Char(' ')) + QLatin1String("; echo \"")
        + ExitMark + QLatin1String("$?\"");
    output = portal.helper_exec(KIVCodeEditor::quoteArgument(QStringLiteral("/bin/sh"))
                                    + QLatin1String(" -c ") + KIVCodeEditor::quoteArgument(script),
                                false, false, path);
    // The mark follows the last record's line feed; after a cut line it
    // stands on the same line.
    const int mark = output.isEmpty() ? -1 : output.last().lastIndexOf(ExitMark);
    bool ok = false;
    const int status = mark < 0 ? -1 : output.last().midRef(mark + ExitMark.size()).toInt(&ok);
    if (ok && status == 0) {
        const QString cut = output.takeLast().left(mark);
        if (!cut.isEmpty())
            output.append(cut);
        return true;
    }
    output.clear();
    if (ok) {
        qWarning().noquote() << QCoreApplication::translate(
            "KIVCodeEditor", "%1 ended with exit status %2; its output is not used.")
                                    .arg(command)
                                    .arg(status);
    } else {
        qWarning().noquote() << QCoreApplication::translate(
            "KIVCodeEditor", "%1 gave no exit status; its output is not used.")
                                    .arg(command);
    }
    return false;
}

// Appends names not yet in the result; skips empty ones and, when asked,
// the names every main function has.
void appendNames(QStringList &result, const QStringList &names, bool skipMainArguments)
{
    for (const QString &name : names) {
        if (name.isEmpty() || result.contains(name))
            continue;
        if (skipMainArguments
            && (name == QLatin1String("argc") || name == QLatin1String("argv")
                || name == QLatin1String("environ")))
            continue;
        result.append(name);
    }
}

} // namespace

// ---- VariablesOnLineModel ----

KIVCodeEditor::VariablesOnLineModel::VariablesOnLineModel(QVector<QStringList> *variables,
                                                          QObject *parent)
    : QAbstractListModel(parent)
    , m_variables(variables)
{
}

int KIVCodeEditor::VariablesOnLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_variables->size();
}

QVariant KIVCodeEditor::VariablesOnLineModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_variables->size())
        return QVariant();
    return m_variables->at(index.row());
}

bool KIVCodeEditor::VariablesOnLineModel::insertRows(int row, int count,
                                                     const QModelIndex &parent)
{
    if (row < 0 || count < 1 || row > rowCount(parent))
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    m_variables->insert(row, count, QStringList());
    endInsertRows();
    return true;
}

bool KIVCodeEditor::VariablesOnLineModel::removeRows(int row, int count,
                                                     const QModelIndex &parent)
{
    if (row < 0 || count < 1 || row + count > rowCount(parent))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_variables->remove(row, count);
    endRemoveRows();
    return true;
}

void KIVCodeEditor::VariablesOnLineModel::reset()
{
    beginResetModel();
    endResetModel();
}

// ---- Commands ----

QString KIVCodeEditor::quoteArgument(const QString &argument)
{
    // QProcess::splitCommand splits at blanks outside double quotes and reads
    // three double quotes inside quotes as one; nothing else is special.
    bool plain = !argument.isEmpty();
    for (const QChar c : argument) {
        if (c.isSpace() || c == QLatin1Char('"')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return argument;
    QString quoted = argument;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void KIVCodeEditor::detectStaticCheckerNames(const QString &path, bool lintEnabled,
                                             const QString &installPath,
                                             ProjectFilesIndex *index, QString &nameScanCommand,
                                             QString &blockScanCommand, QString &checkCommand,
                                             QString &checkerName)
{
    nameScanCommand = QString();
    blockScanCommand = QString();
    checkCommand = QString();
    checkerName = QString();

    enum Checker { NoChecker, Cppcheck, Ftnchek };
    Checker checker = NoChecker;
    QString nameScan;
    QString blockScan;
    switch (FileTypes::checkFileType(path, false)) {
    case FileTypes::FixedFormFortran:
        nameScan = QStringLiteral("%0/libexec/f77-namescan");
        blockScan = QStringLiteral("%0/libexec/f77-blockscan");
        checker = Ftnchek;
        break;
    case FileTypes::FixedFormCoarrayFortran:
        nameScan = QStringLiteral("%0/libexec/f77-namescan");
        blockScan = QStringLiteral("%0/libexec/f77-blockscan");
        break;
    case FileTypes::FreeFormFortran:
    case FileTypes::FreeFormCoarrayFortran:
        nameScan = QStringLiteral("%0/libexec/f90-namescan");
        blockScan = QStringLiteral("%0/libexec/f90-blockscan");
        break;
    case FileTypes::CSource:
    case FileTypes::CppSource:
    case FileTypes::JavaLikeSource:
    case FileTypes::UpcSource:
        nameScan = QStringLiteral("%0/libexec/cxx-namescan");
        blockScan = QStringLiteral("%0/libexec/cxx-blockscan");
        checker = Cppcheck;
        break;
    case FileTypes::PythonSource:
        nameScan = QStringLiteral("%1/libexec/py-namescan");
        break;
    default:
        break;
    }
    // The install path goes in quoted where it must be, so that a blank in
    // it cannot split the program's name.
    const QString install = installPath;
    if (!nameScan.isEmpty())
        nameScanCommand = quoteArgument(nameScan.arg(install));
    if (!blockScan.isEmpty())
        blockScanCommand = quoteArgument(blockScan.arg(install));
    if (!lintEnabled || checker == NoChecker)
        return;

    if (checker == Cppcheck) {
        checkerName = QStringLiteral("cppcheck");
        checkCommand = checkerCommand(true, install,
                                      index ? index->getInternalIncludePaths() : QStringList(),
                                      path);
    } else {
        checkerName = QStringLiteral("ftnchek");
        checkCommand = checkerCommand(false, install,
                                      index ? index->getAllIncludePaths() : QStringList(), path);
    }
}

QString KIVCodeEditor::checkerCommand(bool cppcheck, const QString &installPath,
                                      const QStringList &includeDirectories, const QString &path)
{
    // Each directory and the path stay one argument whatever they hold: the
    // command is split, never run through a shell.
    QString command;
    QLatin1String option("-I ");
    if (cppcheck) {
        command = quoteArgument(installPath + QLatin1String("/libexec/cppcheck"))
                + QLatin1String(" --suppress=normalCheckLevelMaxBranches --enable=style "
                                "--template=\"[{file}:{line}]: ({severity}) {message}\" ");
    } else {
        command = quoteArgument(installPath + QLatin1String("/libexec/ftnchek"))
                + QLatin1String(" -quiet -brief -wrap=999 ");
        option = QLatin1String("-include ");
    }
    for (int i = 0; i < includeDirectories.size() && i < MaxIncludeDirectories; ++i)
        command += option + quoteArgument(includeDirectories.at(i)) + QLatin1Char(' ');
    return command + quoteArgument(path);
}

// ---- Reading the scanners ----

void KIVCodeEditor::mergeNameScan(QVector<QStringList> &variables, const QStringList &output,
                                  int lineCount)
{
    if (lineCount > 0) {
        variables.resize(std::min(lineCount, MaxScannedLines));
    } else if (output.size() >= 2) {
        // The last complete pair names the highest line.
        const int lastNumber = output.at((output.size() & ~1) - 2).trimmed().toInt();
        if (lastNumber >= 0 && lastNumber < MaxScannedLines)
            variables.resize(lastNumber + 1);
    }
    for (int i = 0; i + 1 < output.size(); i += 2) {
        const int line = output.at(i).trimmed().toInt();
        if (line <= 0 || line >= variables.size())
            continue;
        const QString &name = output.at(i + 1);
        QStringList &names = variables[line];
        if (!names.contains(name))
            names.append(name);
    }
}

void KIVCodeEditor::mergeBlockScan(QVector<QList<int>> &controlFlow, const QStringList &output)
{
    for (const QString &record : output) {
        const QStringList parts = record.split(QLatin1Char(','));
        if (parts.isEmpty())
            continue;
        const int line = parts.first().trimmed().toInt();
        if (line < 0 || line >= controlFlow.size())
            continue;
        QList<int> &starts = controlFlow[line];
        for (int i = 1; i < parts.size(); ++i) {
            const int start = parts.at(i).trimmed().toInt();
            if (!starts.contains(start))
                starts.append(start);
        }
    }
}

void KIVCodeEditor::applyGrabCommand(QVector<QStringList> &variables, const QString &command,
                                     Portal *portal, const QString &path, int lineCount)
{
    if (!portal)
        return;
    // A scan that failed leaves the table as it was.
    QStringList output;
    if (runScanner(*portal, command, path, output))
        mergeNameScan(variables, output, lineCount);
}

void KIVCodeEditor::scanCode(const QString &path, bool runStaticCheck)
{
    Portal *portal = Portal::getSourceCodeReaderInstance();
    if (!portal || !portal->getFileInfo(path).isReadable)
        return;
    const KIVConfig *config = KIVConfig::getInstance();
    const EditorConfig *editorConfig = config ? config->getEditorConfig() : nullptr;
    const bool lintEnabled = editorConfig && editorConfig->getLintEnabled();
    const QString installPath = portal->kivPath();
    EditorHost *gui = mainGUI();
    ProjectFilesIndex *index = gui ? gui->getFileIndex() : nullptr;

    QString nameScan, blockScan, check;
    detectStaticCheckerNames(path, lintEnabled, installPath, index, nameScan, blockScan, check,
                             m_staticCheckerName);

    if (!nameScan.isNull() && m_variables->isEmpty()) {
        m_variablesModel->reset();
        applyGrabCommand(*m_variables, nameScan, portal, path,
                         getBaseEditor()->document()->blockCount() + 1);
        m_variablesModel->reset();
        installVariablesModel();
    }
    QStringList blocks;
    if (!blockScan.isNull() && runScanner(*portal, blockScan, path, blocks))
        mergeBlockScan(m_controlFlow, blocks);

    if (!check.isNull() && runStaticCheck) {
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        BackgroundTaskManager::getInstance()->addProcessTask(
                BackgroundTaskManager::StaticCodeCheck, check,
                tr("Static Code Check (%0)").arg(PathString(getLocalPath()).fileName()),
                tr("Please wait whilst %1 runs a static code analysis tool...")
                        .arg(tool ? tool->getFriendlyName() : QString()),
                this, "staticCodeCheckProcessFinished");
    }
}

void KIVCodeEditor::staticCodeCheckProcessFinished(QStringList output, int exitCode,
                                                   bool exitStatus)
{
    if (!exitStatus)
        addWarning(1, tr("%0 crashed.or was cancelled.").arg(m_staticCheckerName));
    else if (exitCode != 0)
        addWarning(1, tr("%0 exited with exit code %1.").arg(m_staticCheckerName).arg(exitCode));
    Portal *portal = Portal::getSourceCodeReaderInstance();
    PortalUtils *utils = portal ? portal->utils() : nullptr;
    if (!utils)
        return;
    const Maybe<WarningList> found = utils->filterStaticCodeCheckOutput(output, getLocalPath());
    if (!found.isValid())
        return;
    for (const auto &warning : found.value())
        addWarning(warning.first, warning.second);
}

// ---- Queries ----

QStringList KIVCodeEditor::getVariablesOnLines(bool withControlFlow, int first, int last) const
{
    if (last < 0)
        last = first;
    QStringList result;
    const CodeEditorBaseWidget *base = getBaseEditor();
    const int size = m_variables->size();
    for (int line = first; line <= last && line < size; ++line) {
        // The component keeps line L at row L - 1 of the model, whose row 0
        // is the table's unused entry 0: the line's own entry is L.
        if (line < 1 || !base->lineAnnotationIndex(2, line).isValid())
            continue;
        appendNames(result, m_variables->at(line), false);
        if (!withControlFlow || line >= m_controlFlow.size())
            continue;
        const QList<int> &starts = m_controlFlow.at(line);
        for (int i = 0; i < starts.size(); ++i) {
            const int start = starts.at(i);
            if (start < 0 || start >= size)
                continue;
            appendNames(result, m_variables->at(start), i == 0);
        }
    }
    return result;
}

QStringList KIVCodeEditor::getVariablesOnCurrentLines(bool withControlFlow) const
{
    if (!isSource())
        return QStringList();
    const QTextCursor cursor = getBaseEditor()->textCursor();
    if (cursor.isNull())
        return QStringList();
    QTextDocument *document = getBaseEditor()->document();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextBlock firstBlock = document->findBlock(start);
    const QTextBlock lastBlock = end > start ? document->findBlock(end - 1) : firstBlock;
    if (!firstBlock.isValid() || !lastBlock.isValid())
        return QStringList();
    return getVariablesOnLines(withControlFlow, firstBlock.blockNumber() + 1,
                               lastBlock.blockNumber() + 1);
}
