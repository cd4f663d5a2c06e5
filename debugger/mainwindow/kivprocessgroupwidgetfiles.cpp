// The process groups panel in session files and group files.
#include "kivprocessgroupwidget.h"

#include "common/plist/plistrow.h"
#include "common/protocol/response.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/filedialog.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QDomDocument>
#include <QDomElement>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>
#include <QXmlStreamWriter>

namespace {
const QString groupFileFilter()
{
    return KIVProcessGroupWidget::tr("Group File (*.kgf)");
}

// Whether the names and the relabelling expression of the document could be
// saved as they are read: a character XML cannot carry would be left out of
// the saved file, which would then name other groups.
bool savesAsRead(const QDomElement &root)
{
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName().toLower();
        if (tag == QLatin1String("manual") && !Saveable::isXmlText(child.text()))
            return false;
        if (tag != QLatin1String("group"))
            continue;
        for (QDomElement field = child.firstChildElement(); !field.isNull();
             field = field.nextSiblingElement()) {
            if (field.tagName().toLower() == QLatin1String("name")
                && !Saveable::isXmlText(field.text()))
                return false;
        }
    }
    return true;
}

// A reader turns a carriage return in text into a line feed; written as a
// character reference it comes back as it was.
void writeTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text)
{
    writer.writeStartElement(name);
    int start = 0;
    for (int cr = text.indexOf(QLatin1Char('\r')); cr >= 0;
         cr = text.indexOf(QLatin1Char('\r'), start)) {
        writer.writeCharacters(text.mid(start, cr - start));
        writer.writeEntityReference(QStringLiteral("#13"));
        start = cr + 1;
    }
    writer.writeCharacters(text.mid(start));
    writer.writeEndElement();
}
} // namespace

// groups := colorcount viewmode [manual] { group }
//   colorcount := decimal, the palette index of the next new group
//   viewmode   := "AutomaticView" | "DetailedView" | "SummaryView" | "UnknownView"
//   manual     := the expression the ranks were relabelled with
//   group      := name color processes
//     color     := unsigned decimal ARGB of the row's normal colour
//     processes := the rank-set text ("0-3,8")
// The group of all processes and rows added automatically are not written.
void KIVProcessGroupWidget::saveToXml(QXmlStreamWriter &writer, bool)
{
    // A file load still running is finished first: a save writes whole
    // groups only.
    if (mLoad) {
        runLoad(-1);
        finishLoad();
    }
    writer.writeTextElement(QStringLiteral("colorcount"), QString::number(groupColorCount));
    writer.writeTextElement(QStringLiteral("viewmode"), getCurrentViewAsString());
    if (mRanksChanged)
        writeTextElement(writer, QStringLiteral("manual"), mManualRanksExpression);
    for (int i = 1; i < getNumRows(); ++i) {
        const PListRow *row = getRow(i);
        if (row->isAutoAdded())
            continue;
        writer.writeStartElement(QStringLiteral("group"));
        writeTextElement(writer, QStringLiteral("name"), row->getName());
        writer.writeTextElement(QStringLiteral("color"), QString::number(row->getRowColor().rgb()));
        writer.writeTextElement(QStringLiteral("processes"), row->getItems().toPaddedString(0));
        writer.writeEndElement();
    }
}

// Reads what saveToXml writes, and also: groupaddcount (ignored); in a
// group, colorhl and colorfaded (the row's highlight and faded colours) and
// process (a rank in its attribute name or NAME, else a position in the
// process table as its text). Tags are matched in any case; other nodes
// are skipped; numbers that do not read count as 0. Groups are read only
// in a session of two or more processes, and replace every group but the
// first; the breakpoints are set again against the groups as they are then.
// A document whose group names or relabelling expression hold a character
// XML cannot carry is refused and changes nothing.
bool KIVProcessGroupWidget::loadFromXml(const QDomElement &element, bool)
{
    if (!savesAsRead(element)) {
        qWarning("Unable to read the groups: a name holds a character that XML cannot carry");
        return false;
    }
    // A load of the file menu still running ends first.
    if (mLoad) {
        runLoad(-1);
        finishLoad();
    }
    beginLoad(element);
    if (mLoadsInSteps) {
        constexpr int fewGroups = 32;
        int groups = 0;
        for (QDomElement child = element.firstChildElement(QStringLiteral("group"));
             !child.isNull() && groups <= fewGroups;
             child = child.nextSiblingElement(QStringLiteral("group")))
            ++groups;
        if (groups > fewGroups) {
            mLoad->document = element.ownerDocument();
            setEnabled(false);
            setUpdatesEnabled(false);
            return true;
        }
    }
    runLoad(-1);
    finishLoad();
    return true;
}

bool KIVProcessGroupWidget::continueLoadFor(qint64 budgetMs)
{
    if (!mLoad)
        return true;
    if (!runLoad(budgetMs))
        return false;
    finishLoad();
    return true;
}

void KIVProcessGroupWidget::beginLoad(const QDomElement &element)
{
    mLoad = std::make_unique<GroupLoad>();
    GroupLoad &load = *mLoad;
    load.all = VProcess::getAllRanks();
    load.processCount = VProcess::getTotal();
    load.withGroups = load.processCount >= 2;
    load.removing = load.withGroups;
    load.next = element.firstChildElement();
    ++mLayoutHolds;
    if (load.withGroups) {
        load.breakpoints = BreakpointModel::getInstance();
        if (load.breakpoints) {
            load.breakpointText = load.breakpoints->Saveable::save();
            load.breakpoints->clear(true, true, SimpleBreakpoint::ALL);
        }
        mUpdating = true;
    }
    load.count = groupColorCount;
    load.view = getCurrentViewAsString();
}

// Runs the steps until the load is done (true) or, with a budget of 0 ms or
// more, until the budget is spent.
bool KIVProcessGroupWidget::runLoad(qint64 budgetMs)
{
    GroupLoad &load = *mLoad;
    QElapsedTimer clock;
    clock.start();
    const auto spent = [&] { return budgetMs >= 0 && clock.elapsed() >= budgetMs; };
    // A listener of the signals below may reset the panel, which ends the
    // load there and then.
    const GroupLoad *const running = mLoad.get();
    const auto ended = [&] { return mLoad.get() != running; };
    while (load.removing && getNumRows() > 1) {
        removeRow(getRow(getNumRows() - 1));
        if (ended())
            return true;
        if (spent())
            return false;
    }
    load.removing = false;
    for (; !load.next.isNull(); load.next = load.next.nextSiblingElement()) {
        const QDomElement child = load.next;
        const QString tag = child.tagName().toLower();
        if (tag == QLatin1String("colorcount")) {
            load.count = child.text().toInt();
        } else if (tag == QLatin1String("viewmode")) {
            load.view = child.text();
        } else if (tag == QLatin1String("manual")) {
            const QString text = child.text();
            if (text == QLatin1String("yes")) {
                mManualRanksExpression = QString();
                mRanksChanged = true;
            } else if (text == QLatin1String("no")) {
                mRanksChanged = false;
            } else {
                mManualRanksExpression = text;
                mRanksChanged = true;
            }
        } else if (tag == QLatin1String("group") && load.withGroups) {
            readGroup(child, load.all, load.processCount);
            if (ended())
                return true;
            if (spent()) {
                load.next = load.next.nextSiblingElement();
                return load.next.isNull();
            }
        }
    }
    return true;
}

void KIVProcessGroupWidget::finishLoad()
{
    if (!mLoad)
        return;
    const std::unique_ptr<GroupLoad> load = std::move(mLoad);
    if (load->withGroups) {
        for (int i = getNumRows() - 1; i >= 1; --i) {
            if (getRow(i)->isEmpty())
                removeRow(getRow(i));
        }
    }
    groupColorCount = load->count;
    if (!load->document.isNull()) {
        setUpdatesEnabled(true);
        setEnabled(true);
    }
    if (load->withGroups) {
        mUpdating = false;
        emit processAdded();
    }
    if (!load->view.isEmpty())
        setCurrentView(load->view);
    if (load->withGroups) {
        if (PListRow *first = getRow(0))
            selectItem(0, first->getFirstItem());
        if (load->breakpoints)
            load->breakpoints->Saveable::load(load->breakpointText);
    }
    releaseLayoutHold();
}

// A load that cannot finish (the panel is reset or goes) still puts the
// breakpoints it took back.
void KIVProcessGroupWidget::abandonLoad()
{
    const std::unique_ptr<GroupLoad> load = std::move(mLoad);
    if (!load)
        return;
    if (!load->document.isNull()) {
        setUpdatesEnabled(true);
        setEnabled(true);
    }
    if (load->withGroups) {
        mUpdating = false;
        if (load->breakpoints)
            load->breakpoints->Saveable::load(load->breakpointText);
    }
    releaseLayoutHold();
}

void KIVProcessGroupWidget::readGroup(const QDomElement &group, const ProcessSet &all,
                                      int processCount)
{
    QString name;
    PListRow *row = nullptr;
    for (QDomElement child = group.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName().toLower();
        if (tag == QLatin1String("name")) {
            name = child.text();
            // A group named twice, or the group of all processes, is changed
            // by what follows; it gets no second row.
            row = name.isEmpty() ? nullptr : getRow(name);
            if (!name.isEmpty() && !row && !sessionGroup(name)) {
                addGroup(name);
                row = getRow(getNumRows() - 1);
            }
            continue;
        }
        const bool known = tag == QLatin1String("color") || tag == QLatin1String("colorhl")
                || tag == QLatin1String("colorfaded") || tag == QLatin1String("process")
                || tag == QLatin1String("processes");
        if (!known)
            continue;
        if (name.isEmpty()) {
            qWarning("KIVProcessGroupWidget::load : no group name");
            continue;
        }
        if (tag == QLatin1String("color")) {
            applyGroupColour(name, QColor(QRgb(child.text().toUInt())));
        } else if (!row) {
            continue; // a session group without a row: nothing to show
        } else if (tag == QLatin1String("colorhl")) {
            row->setRowColorHL(QColor(QRgb(child.text().toUInt())));
        } else if (tag == QLatin1String("colorfaded")) {
            row->setRowColorFaded(QColor(QRgb(child.text().toUInt())));
        } else if (tag == QLatin1String("process")) {
            const bool named = child.hasAttribute(QStringLiteral("name"));
            if (named || child.hasAttribute(QStringLiteral("NAME"))) {
                const int rank =
                        child.attribute(named ? QStringLiteral("name") : QStringLiteral("NAME"))
                                .toInt();
                if (VProcess::getVProcessByRank(rank))
                    updateItemAdd(row, rank);
            } else {
                const int index = child.text().toInt();
                const VProcess *process = index < processCount ? VProcess::at(index) : nullptr;
                if (process)
                    updateItemAdd(row, process->getRank());
            }
        } else {
            CompactSet<int> ranks;
            ranks.fromString(child.text());
            ranks = ranks.intersected(all);
            if (!ranks.isEmpty())
                updateItemsAdd(row, ranks);
        }
    }
}

KIVProcessGroupWidget::~KIVProcessGroupWidget()
{
    abandonLoad();
}

bool KIVProcessGroupWidget::isLoading() const
{
    return mLoad != nullptr;
}

// ---- Group files ----

void KIVProcessGroupWidget::menuSaveGroups()
{
    const QString path =
            FileDialog::getLocalSaveFileName(this, tr("Save Groups"), QString(), groupFileFilter());
    if (path.isEmpty())
        return;
    // The document goes to a temporary file that replaces the chosen one
    // only once it is complete: a failed write leaves the old file whole.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream << Saveable::save();
        stream.flush();
        if (stream.status() != QTextStream::Ok)
            file.cancelWriting();
        written = file.commit();
    }
    if (written)
        return;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    QMessageBox::critical(
            this, tr("Could not save groups"),
            tr("<p>%1 could not write the group file <tt>\"%2\"</tt>.</p><p>Please ensure that "
               "the folder is writable and has room for the file.</p>")
                    .arg((tool ? tool->getFriendlyName() : QString()).toHtmlEscaped(),
                         QFileInfo(path).fileName().toHtmlEscaped()),
            QMessageBox::Ok);
}

void KIVProcessGroupWidget::menuLoadGroups()
{
    const QString path =
            FileDialog::getLocalOpenFileName(this, tr("Load Groups"), QString(), groupFileFilter());
    if (!path.isEmpty())
        loadGroupFile(path);
}

// The file is read and parsed at once; its groups are made from the next
// turn of the event loop on, a slice per turn, with the panel disabled and not repainted meanwhile, so
// that a file of many groups never holds the window. A file that cannot be
// read or is no group document changes nothing.
void KIVProcessGroupWidget::loadGroupFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    file.close();

    QDomDocument document;
    QString error;
    if (!Response::parseDocument(document, text, &error)) {
        qWarning("Unable to read the group file \"%s\": %s", qPrintable(path),
                 qPrintable(error));
        return;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != getKey()) {
        qWarning("Unable to read the group file \"%s\": the root element is \"%s\"",
                 qPrintable(path), qPrintable(root.tagName()));
        return;
    }
    if (!savesAsRead(root)) {
        qWarning("Unable to read the group file \"%s\": a name holds a character that XML"
                 " cannot carry",
                 qPrintable(path));
        return;
    }
    if (mLoad) {
        runLoad(-1);
        finishLoad();
    }
    beginLoad(root);
    mLoad->document = document;
    setEnabled(false);
    setUpdatesEnabled(false);
    // The parse was this turn's work; the groups follow from the next.
    QTimer::singleShot(0, this, &KIVProcessGroupWidget::continueLoad);
}

void KIVProcessGroupWidget::continueLoad()
{
    if (!mLoad || mLoad->document.isNull())
        return;
    // Well below the 100 ms a window may be held, with room for the turn's
    // other work.
    constexpr qint64 sliceMs = 40;
    if (!runLoad(sliceMs)) {
        QTimer::singleShot(0, this, &KIVProcessGroupWidget::continueLoad);
        return;
    }
    finishLoad();
}
