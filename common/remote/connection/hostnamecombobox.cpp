/*
 * Fills an editable combo box with host names gathered from SSH configuration files and from the
 * command lines of running SSH clients. A timer and each opening of the list start a scan;
 * configuration words become entries or wildcard patterns, while command-line words must match a
 * pattern or resolve first. The two readers call each other, since a configuration may hold a
 * proxy command and a command line may name a configuration file, so depth and files already read
 * are tracked across both. Typing drives a completer on the last word of the text.
 */
#include "common/remote/connection/hostnamecombobox.h"

#include "common/utils/procinfo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextStream>

#include <unistd.h>

namespace {

// Splits at commas, white space and plus signs; inside the brackets the plus is an ordinary
// character.
const QRegularExpression &wordSeparator()
{
    static const QRegularExpression re(QStringLiteral("[,\\s+]"));
    return re;
}

const QRegularExpression &wildcard()
{
    static const QRegularExpression re(QStringLiteral("[*?]"));
    return re;
}

const QRegularExpression &droppedCharacters()
{
    static const QRegularExpression re(QStringLiteral("[#!]"));
    return re;
}

// Words that still hold a placeholder such as "%h" get their value only inside ssh, so they are no
// use as entries.
const QRegularExpression &sshTokens()
{
    static const QRegularExpression re(QStringLiteral("%[%CdfHhIiKkLlnprTtu]"));
    return re;
}

const QRegularExpression &urlScheme()
{
    static const QRegularExpression re(QStringLiteral("^ssh://"));
    return re;
}

const QRegularExpression &userAndPortSeparators()
{
    static const QRegularExpression re(QStringLiteral("[@:]"));
    return re;
}

// The words after the keyword of a configuration line.
QStringList wordsAfterKeyword(const QString &line)
{
    QStringList words = line.split(wordSeparator(), Qt::SkipEmptyParts);
    if (!words.isEmpty())
        words.removeFirst();
    return words;
}

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

} // namespace

HostnameComboBox::HostnameComboBox(QWidget *parent)
    : QComboBox(parent)
    , mHostLookup([](const QString &name, QObject *receiver, const char *member) {
        return QHostInfo::lookupHost(name, receiver, member);
    })
{
    // Results of lookups arrive queued from the resolver's threads.
    qRegisterMetaType<QHostInfo>();
    mRescanTimer.setInterval(RescanIntervalMs);
    connect(&mRescanTimer, &QTimer::timeout, this, &HostnameComboBox::scanHostnames);
    mRescanTimer.start();

    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completion works on the last word of a route, not on the whole text,
    // so the box's own whole-text completer is replaced by one driven here.
    setCompleter(nullptr);
    // Shares the box's model, so entries added later are offered without further work.
    mCompleter = new QCompleter(model(), this);
    mCompleter->setCompletionMode(QCompleter::PopupCompletion);
    mCompleter->setWidget(lineEdit());
    if (parent && parent->parentWidget()) {
        QAbstractItemView *popup = mCompleter->popup();
        // setParent() without flags would clear them, and the popup would no longer be a window of
        // its own.
        const Qt::WindowFlags flags = popup->windowFlags();
        popup->setParent(parent->parentWidget(), flags);
    }
    // The first scan comes last, since adding entries needs the line edit and the model in place.
    scanHostnames();
}

HostnameComboBox::~HostnameComboBox()
{
    // Lookups still running would report to a box that is gone.
    for (auto it = mLookups.cbegin(); it != mLookups.cend(); ++it)
        QHostInfo::abortHostLookup(it.key());
}

void HostnameComboBox::setPlaceholderText(const QString &text)
{
    mPlaceholderText = text;
    setEditText(text);
    lineEdit()->selectAll();
}

void HostnameComboBox::showPopup()
{
    scanHostnames();
    QComboBox::showPopup();
}

void HostnameComboBox::scanHostnames()
{
    scanSshConfig(QStringLiteral("~/.ssh/config"));
    scanSshConfig(QStringLiteral("/etc/ssh/ssh_config"));

    const uid_t uid = getuid();
    for (int pid : ProcInfo::getList(static_cast<int>(uid))) {
        const QString exe = ProcInfo::getExe(pid);
        // The slash keeps out programs whose names merely end in "ssh"; a path ending in "/sshd"
        // does not match either.
        if (!exe.endsWith(QLatin1String("/ssh")) && !exe.endsWith(QLatin1String("plink.exe"))
            && !exe.endsWith(QLatin1String("ssh.exe")))
            continue;
        QStringList words = ProcInfo::getName(pid).split(wordSeparator(), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // The first word is the program itself; only its arguments can name hosts.
        words.removeFirst();
        parseSshArguments(words, pid);
    }
}

void HostnameComboBox::scanSshConfig(QString path)
{
    path.replace(QLatin1Char('~'), QDir::homePath());
    // Checked before the count is raised, so at most 16 files are open at once, the top-level one
    // included.
    if (mIncludeDepth >= MaxIncludeDepth)
        return;
    const QFileInfo info(path);
    // The canonical path resolves symbolic links, so one file reached by two names has one key. It
    // is empty for a missing file, hence the absolute path as a substitute.
    const QString key = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (mFilesBeingRead.contains(key))
        return;
    // Only plain files: a device or a pipe named by an Include could block
    // the window or never end.
    if (!info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;

    // Marked before the first line is read, as any line may lead back to this function. The early
    // returns all lie above, so each increase of the depth meets its decrease below.
    mFilesBeingRead.insert(key);
    ++mIncludeDepth;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    // A line longer than the limit is not dropped but handed out in pieces, each treated as a line
    // of its own.
    QString line;
    // The file's position runs ahead of the lines handed out: nothing past
    // the budget is ever looked at.
    while (file.pos() <= MaxConfigFileBytes && stream.readLineInto(&line, MaxConfigLineLength))
        readSshConfigLine(line.trimmed());
    --mIncludeDepth;
    // The guard lasts for one top-level read: the next scan reads every
    // file afresh.
    if (mIncludeDepth == 0)
        mFilesBeingRead.clear();
}

void HostnameComboBox::readSshConfigLine(const QString &line)
{
    // The keywords carry their trailing space, so "Host " does not match a line such as
    // "HostKeyAlias gw".
    auto startsWith = [&line](const char *keyword) {
        return line.startsWith(QLatin1String(keyword), Qt::CaseInsensitive);
    };

    if (startsWith("Host ") || startsWith("Hostname ") || startsWith("Match ")
        || startsWith("ProxyJump ")) {
        for (QString word : wordsAfterKeyword(line)) {
            word.remove(droppedCharacters());
            if (word.contains(wildcard())) {
                // "web*" is kept as a pattern, but a bare "*" leaves nothing once its wildcards
                // are removed and is dropped, as it would let every word through. Known patterns
                // are not compiled again on each scan.
                if (!QString(word).remove(wildcard()).isEmpty() && !mHostPatterns.contains(word))
                    mHostPatterns.insert(word, QRegularExpression(
                                                   QRegularExpression::wildcardToRegularExpression(word)));
            } else if (!word.contains(sshTokens())) {
                addEntry(word);
            }
        }
    } else if (startsWith("ProxyCommand ")) {
        // There is no process behind these arguments, hence -1.
        parseSshArguments(wordsAfterKeyword(line), -1);
    } else if (startsWith("Include ")) {
        for (const QString &file : wordsAfterKeyword(line))
            scanSshConfig(file);
    }
}

void HostnameComboBox::parseSshArguments(const QStringList &arguments, int pid)
{
    for (int i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);

        if (argument.startsWith(QLatin1String("-F"))) {
            QString file = argument.mid(2);
            // Takes both spellings: "-Fcfg" carries the name itself, "-F cfg" uses up the next
            // argument.
            if (file.isEmpty() && i + 1 < arguments.size())
                file = arguments.at(++i);
            if (file.isEmpty())
                continue;
            // A relative name was meant from the client's working directory, not from this
            // program's.
            if (QFileInfo(file).isRelative()) {
                const QString cwd = pid == -1 ? QString() : ProcInfo::getCwd(pid);
                file = cwd + QLatin1Char('/') + file;
            }
            scanSshConfig(file);
            continue;
        }
        if (argument.size() >= 2 && argument.startsWith(QLatin1Char('-'))) {
            // Drops the dash and the option letter: "-Jgw" leaves "gw", while "-p" leaves nothing
            // and its "22" comes round as the next argument, to be skipped as a number.
            argument = argument.mid(2);
            if (argument.isEmpty())
                continue;
        }
        // Finished lookups stay in the map, so a plain argument such as "me@gw" is not looked up
        // again each time the timer finds the same client running.
        if (mLookups.values().contains(argument))
            continue;

        argument.remove(urlScheme());
        // "me@node1:22" gives "me", "node1" and "22". The parts are tested one by one, but what
        // enters the list is the whole argument.
        const QStringList parts = argument.split(userAndPortSeparators(), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            for (const QRegularExpression &pattern : qAsConst(mHostPatterns)) {
                // The converted pattern is anchored at both ends: "node*" accepts "node1" but not
                // "mynode1". The break leaves only the loop over patterns.
                if (pattern.match(part).hasMatch()) {
                    addEntry(argument);
                    break;
                }
            }
            if (part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']'))) {
                addEntry(part.mid(1, part.size() - 2));
                break;
            }
            if (isNumber(part))
                continue;
            // The slot-name form: the functor form allocates a slot object
            // that Qt frees only on delivery, so every lookup still running
            // when the box goes would leak one.
            const int id = mHostLookup(part, this, SLOT(lookupComplete(QHostInfo)));
            // The answer carries only the id and the part's name; this entry leads back to the
            // full argument.
            mLookups.insert(id, argument);
        }
    }
}

void HostnameComboBox::lookupComplete(const QHostInfo &info)
{
    if (info.error() != QHostInfo::NoError)
        return;
    // An unknown id gives an empty string, which is ignored.
    const QString argument = mLookups.value(info.lookupId());
    if (!argument.isEmpty())
        addEntry(argument);
}

QStringList HostnameComboBox::lookups() const
{
    return mLookups.values();
}

void HostnameComboBox::addEntry(const QString &text)
{
    // Exact and case-sensitive, so repeated scans add nothing twice, while "Gw" and "gw" are
    // separate entries.
    if (findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    // The first item added to an empty box becomes current and replaces the text, so what the user
    // has typed is put back.
    const QString edited = currentText();
    addItem(text);
    setEditText(edited);
}

void HostnameComboBox::keyPressEvent(QKeyEvent *event)
{
    // The base class goes first, so the text read below already contains this key.
    QComboBox::keyPressEvent(event);
    // Empty parts are kept here: "gw,no" completes "no", and "gw," completes an empty word instead
    // of "gw" again.
    const QStringList words = currentText().split(wordSeparator());
    mCompleter->setCompletionPrefix(words.isEmpty() ? QString() : words.last());
    mCompleter->complete();
    // Made anew on key presses because insertCompletion() removes it; the unique flag keeps
    // several keys in a row from inserting the completion several times.
    connect(mCompleter, QOverload<const QString &>::of(&QCompleter::activated), this,
            &HostnameComboBox::insertCompletion, Qt::UniqueConnection);
}

void HostnameComboBox::insertCompletion(const QString &completion)
{
    // Only the missing tail is inserted at the cursor: with "gw,no" typed and "node1" chosen,
    // "de1" is added and the text becomes "gw,node1".
    if (lineEdit()->text() != completion)
        lineEdit()->insert(completion.mid(mCompleter->completionPrefix().size()));
    mCompleter->popup()->hide();
    mCompleter->disconnect(this);
}
