/*
 * Builds the heap checker's option string from a table of levels and the current configuration,
 * and hands it to VProcess with the suppression list. settingsChanged, registered as a
 * configuration listener, sends to the ranks known at that moment, while numProcsChanged sends to
 * those not yet in mSentRanks. Both go through sendSettings, which splits the ranks by the
 * configured subset. The suppression list is shared by the file reader, the session XML methods
 * and addSuppression, and both places that append to it test for a duplicate first.
 */
#include "debugger/memory/memorydebugger.h"

#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "debugger/memory/pointerdetailsdialog.h"
#include "common/utils/suiteenv.h"
#include "debugger/session/vprocess.h"
#include "debugger/values/suppression.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamWriter>
#include <QWidget>
#include <QtDebug>

namespace {

struct Level
{
    const char *key;
    const char *name;
    const char *options;
};

// The names are only marked for translation here and are translated at lookup in nameForLevel, so
// the context given there must stay "MemoryDebugger" as well.
const Level levels[] = {
    {"none", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast"), "basic"},
    {"runtime", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast / Balanced"),
     "basic,check-fence,free-protect"},
    {"low", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced"),
     "basic,check-fence,free-protect,free-blank,alloc-blank"},
    {"medium", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced / Thorough"),
     "check-fence,check-heap,realloc-copy,free-protect,free-blank,alloc-blank"},
    {"high", QT_TRANSLATE_NOOP("MemoryDebugger", "Thorough"),
     "check-fence,check-heap,check-blank,check-funcs,realloc-copy,free-protect,free-blank,"
     "alloc-blank"},
};

// Gives a pointer into the static table, which the caller must not free. A custom level is not in
// the table and gives null too, so callers test isCustom next, before they report an unknown key.
const Level *findLevel(const QString &level)
{
    for (const Level &entry : levels) {
        if (level == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

bool isCustom(const QString &level)
{
    // The colon is part of the test: a bare "custom" without options counts as unrecognised here.
    return level.startsWith(QLatin1String("custom:"));
}

void unrecognised(const QString &level)
{
    qDebug("Unrecognised memory debugging level: %s", qPrintable(level));
}

// Appends an item, after a comma unless nothing but blanks came before.
void appendItem(QString &text, const QString &item)
{
    // A custom level with no options starts the string empty, and a leading comma would then put
    // an empty item in front.
    if (!text.trimmed().isEmpty())
        text += QLatin1Char(',');
    text += item;
}

} // namespace

MemoryDebugger::MemoryDebugger(QWidget *parent)
    : QObject(parent)
    , Saveable(QStringLiteral("MemoryDebugger"), LoadLate, true)
    , mParentWidget(parent)
{
    // The defaults go in before the session's own suppressions can be merged, so a session file
    // that repeats a default adds no second entry.
    loadDefaultSuppressions();
    // The slot is named by string, so renaming settingsChanged or giving it parameters breaks this
    // link at run time, not when compiling.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(QStringLiteral("memdebug"), this, SLOT(settingsChanged()));
}

MemoryDebugger::~MemoryDebugger() = default;

QString MemoryDebugger::nameForLevel(const QString &level)
{
    if (const Level *entry = findLevel(level))
        return QCoreApplication::translate("MemoryDebugger", entry->name);
    if (isCustom(level))
        return QCoreApplication::translate("MemoryDebugger", "Custom");
    unrecognised(level);
    return QString();
}

QString MemoryDebugger::optionsForLevel(const QString &level)
{
    if (const Level *entry = findLevel(level))
        return QLatin1String(entry->options);
    // Cuts at the first colon, so later colons stay in the options: "custom:a,b:c" gives "a,b:c".
    if (isCustom(level))
        return level.mid(level.indexOf(QLatin1Char(':')) + 1);
    unrecognised(level);
    return QString();
}

QString MemoryDebugger::dmallocOptions() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return QString();
    // With level "none", interval 100, no guard pages, backtraces on, the log flag unset and the
    // threshold off, the result is
    // "basic,inter=100,stack-depth=50,cumulative-totals,threshold=-1".
    QString text = optionsForLevel(config->getMemoryDebuggingSetting());
    if (config->getMemoryDebuggingInterval() >= 0)
        appendItem(text, QStringLiteral("inter=%1").arg(config->getMemoryDebuggingInterval()));
    if (!config->getMemoryDebuggingGuardPageOptions().isEmpty())
        appendItem(text, config->getMemoryDebuggingGuardPageOptions());
    if (config->isMemoryDebuggingBacktracesEnabled()) {
        // A depth given in a custom level wins over the default of 50. The test looks at the text
        // built so far, so it has to come after the level's options are in.
        if (!text.contains(QLatin1String("stack-depth=")))
            appendItem(text, QStringLiteral("stack-depth=50"));
        appendItem(text, QStringLiteral("cumulative-totals"));
    }
    if (suiteEnvFlag("DMALLOC_DEBUG_LOG"))
        appendItem(text, QStringLiteral("debug=0x2000000"));
    // The threshold item is written even when it is off, as -1, so with a configuration present
    // the string is not empty.
    const qlonglong threshold = config->isMemoryDebuggingThresholdEnabled()
            ? config->getMemoryDebuggingThreshold()
            : -1;
    appendItem(text, QStringLiteral("threshold=%1").arg(threshold));
    return text;
}

void MemoryDebugger::sendSettings(const CompactSet<int> &ranks)
{
    const KIVConfig *config = KIVConfig::getInstance();
    const CompactSet<int> subset = config ? config->getMemoryDebuggingSubset() : KIVConfig::AllRanks;
    // With ranks 0 to 3 and a subset of 0 and 2, ranks 0 and 2 get the options, and ranks 1 and 3
    // get an empty string. Both groups get the suppressions.
    VProcess::setMemoryDebuggingSettings(ranks.intersected(subset), dmallocOptions(),
                                         mSuppressions);
    VProcess::setMemoryDebuggingSettings(ranks.subtracted(subset), QString(), mSuppressions);
}

void MemoryDebugger::settingsChanged()
{
    // Memory debugging switched on: a missing defaults file, said nothing
    // of while it was off, is now worth a word.
    if (mDefaultsUnread && memoryDebuggingActive())
        loadDefaultSuppressions();
    sendSettings(VProcess::getAllRanks());
}

void MemoryDebugger::numProcsChanged()
{
    // If 0 to 3 were sent before and the session now has 0 to 5, only 4 and 5 are sent. mSentRanks
    // just grows: a rank that goes away stays in it and is not sent again from here.
    const CompactSet<int> fresh = VProcess::getAllRanks().subtracted(mSentRanks);
    sendSettings(fresh);
    mSentRanks.unite(fresh);
}

void MemoryDebugger::addSuppression(const Suppression &suppression)
{
    // A duplicate neither grows the list nor asks for a save.
    if (!mSuppressions.contains(suppression)) {
        mSuppressions.append(suppression);
        emit saveSessionRequested();
    }
    VProcess::setMemoryDebuggingSettings(VProcess::getAllRanks(), QString(), mSuppressions);
}

PointerDetailsDialog *MemoryDebugger::showAllocationStack(const QString &expression)
{
    if (suiteEnvFlag("DISABLE_MEMORY_DEBUGGING"))
        return nullptr;
    const KIVConfig *config = KIVConfig::getInstance();
    if (!config || !config->isMemoryDebuggingActive())
        return nullptr;
    auto *dialog = new PointerDetailsDialog(mParentWidget);
    // The dialog's requests are passed on as this object's own signals, so receivers connect once
    // to this object and not to each dialog.
    connect(dialog, &PointerDetailsDialog::launchAssistant, this, &MemoryDebugger::launchAssistant);
    connect(dialog, &PointerDetailsDialog::sendExpressionToCPC, this,
            &MemoryDebugger::sendExpressionToCPC);
    connect(dialog, &PointerDetailsDialog::sendExpressionToCTC, this,
            &MemoryDebugger::sendExpressionToCTC);
    dialog->getPointerDetails(expression, -6);
    // The dialog deletes itself when closed, so the returned pointer is good only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

bool MemoryDebugger::memoryDebuggingActive()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->isMemoryDebuggingActive();
}

void MemoryDebugger::loadDefaultSuppressions()
{
    Portal *portal = Portal::getInstance();
    if (!portal)
        return;
    // Every session makes this object, memory debugging on or not: an
    // install without the file is only worth a word while it is on.
    mDefaultsUnread = !readSuppressions(
            QStringLiteral("%1/share/suppressions").arg(portal->kivPath()),
            memoryDebuggingActive());
}

void MemoryDebugger::loadSuppressions(const QString &path)
{
    readSuppressions(path, true);
}

bool MemoryDebugger::readSuppressions(const QString &path, bool reportUnreadable)
{
    Portal *portal = Portal::getInstance();
    QString text;
    if (!portal || portal->readTextFile(path, text) != 0) {
        if (reportUnreadable)
            qCritical("%s", qPrintable(tr("Can't open suppressions file: %0")
                                               .replace(QLatin1String("%0"), path)));
        // True means there is nothing left to retry. An unreadable file gives false only when it
        // went unreported, and that is what sets mDefaultsUnread.
        return reportUnreadable;
    }
    QDomDocument document(QStringLiteral("suppressions"));
    if (!document.setContent(text)) {
        qCritical("%s", qPrintable(tr("Error parsing suppressions file: %0")
                                           .replace(QLatin1String("%0"), path)));
        // A file that opens but does not parse counts as read, so the later settings change does
        // not read it again.
        return true;
    }
    if (!loadFromXml(document.documentElement(), false))
        qCritical("%s", qPrintable(tr("Error validating suppressions file: %0")
                                           .replace(QLatin1String("%0"), path)));
    return true;
}

// Walks the direct "suppression" children and goes on past bad ones. An entry without a frame or
// position element is dropped; one with a bad number is kept, with 0 in place of text that does
// not parse, and the result turns false.
bool MemoryDebugger::loadFromXml(const QDomElement &element, bool)
{
    bool valid = true;
    for (QDomElement item = element.firstChildElement(QStringLiteral("suppression"));
         !item.isNull(); item = item.nextSiblingElement(QStringLiteral("suppression"))) {
        const QDomElement frameElement = item.firstChildElement(QStringLiteral("frame"));
        if (frameElement.isNull()) {
            valid = false;
            continue;
        }
        bool ok = false;
        int frame = frameElement.text().toInt(&ok);
        if (!ok) {
            valid = false;
            frame = 0;
        }
        const QDomElement positionElement = item.firstChildElement(QStringLiteral("position"));
        if (positionElement.isNull()) {
            valid = false;
            continue;
        }
        const QString function =
                positionElement.firstChildElement(QStringLiteral("function")).text();
        QString file;
        int line = 0;
        const QDomElement fileElement = positionElement.firstChildElement(QStringLiteral("file"));
        if (!fileElement.isNull()) {
            file = fileElement.text();
            const QDomElement lineElement =
                    positionElement.firstChildElement(QStringLiteral("line"));
            if (!lineElement.isNull()) {
                bool lineOk = false;
                line = lineElement.text().toInt(&lineOk);
                if (!lineOk || line <= 0)
                    valid = false;
                if (!lineOk)
                    line = 0;
            } else if (!file.isEmpty()) {
                valid = false;
            }
        }
        if (function.isEmpty() && file.isEmpty())
            valid = false;
        const Suppression suppression(frame, Position(function, file, line, -1, 0));
        // Entries already in the list, such as the installed defaults that saveToXml wrote to the
        // session file, are dropped here.
        if (!mSuppressions.contains(suppression))
            mSuppressions.append(suppression);
    }
    return valid;
}

// Writes into whatever element the caller has open, in the shape loadFromXml reads. The line goes
// out whenever there is a file, because a named file without a line makes reading report an
// invalid entry.
void MemoryDebugger::saveToXml(QXmlStreamWriter &writer, bool)
{
    for (const Suppression &suppression : qAsConst(mSuppressions)) {
        writer.writeStartElement(QStringLiteral("suppression"));
        writer.writeTextElement(QStringLiteral("frame"), QString::number(suppression.frame()));
        writer.writeStartElement(QStringLiteral("position"));
        const Position &position = suppression.position();
        if (!position.function.isEmpty())
            writer.writeTextElement(QStringLiteral("function"), position.function);
        if (!position.file.isEmpty()) {
            writer.writeTextElement(QStringLiteral("file"), position.file.toString());
            writer.writeTextElement(QStringLiteral("line"), QString::number(position.line));
        }
        writer.writeEndElement();
        writer.writeEndElement();
    }
}
