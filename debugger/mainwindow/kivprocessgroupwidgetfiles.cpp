// The process groups panel in session files and group files.
#include "kivprocessgroupwidget.h"

#include "common/plist/plistrow.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/filedialog.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamWriter>

namespace {
const QString groupFileFilter()
{
    return KIVProcessGroupWidget::tr("Group File (*.kgf)");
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
    writer.writeTextElement(QStringLiteral("colorcount"), QString::number(groupColorCount));
    writer.writeTextElement(QStringLiteral("viewmode"), getCurrentViewAsString());
    if (mRanksChanged)
        writer.writeTextElement(QStringLiteral("manual"), mManualRanksExpression);
    for (int i = 1; i < getNumRows(); ++i) {
        const PListRow *row = getRow(i);
        if (row->isAutoAdded())
            continue;
        writer.writeStartElement(QStringLiteral("group"));
        writer.writeTextElement(QStringLiteral("name"), row->getName());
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
bool KIVProcessGroupWidget::loadFromXml(const QDomElement &element, bool)
{
    const ProcessSet all = VProcess::getAllRanks();
    const int processCount = VProcess::getTotal();
    const bool withGroups = processCount >= 2;
    LayoutHold hold(this);

    BreakpointModel *breakpoints = BreakpointModel::getInstance();
    QString breakpointText;
    if (withGroups) {
        if (breakpoints) {
            breakpointText = breakpoints->Saveable::save();
            breakpoints->clear(true, true, SimpleBreakpoint::ALL);
        }
        mUpdating = true;
        while (getNumRows() > 1)
            removeRow(getRow(getNumRows() - 1));
    }

    int count = groupColorCount;
    QString view = getCurrentViewAsString();
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName().toLower();
        if (tag == QLatin1String("colorcount")) {
            count = child.text().toInt();
        } else if (tag == QLatin1String("viewmode")) {
            view = child.text();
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
        } else if (tag == QLatin1String("group") && withGroups) {
            readGroup(child, all, processCount);
        }
    }

    if (withGroups) {
        for (int i = getNumRows() - 1; i >= 1; --i) {
            if (getRow(i)->isEmpty())
                removeRow(getRow(i));
        }
    }
    groupColorCount = count;
    if (withGroups) {
        mUpdating = false;
        emit processAdded();
    }
    if (!view.isEmpty())
        setCurrentView(view);
    if (withGroups) {
        if (PListRow *first = getRow(0))
            selectItem(0, first->getFirstItem());
        if (breakpoints && BreakpointModel::getInstance() == breakpoints)
            breakpoints->Saveable::load(breakpointText);
    }
    return true;
}

void KIVProcessGroupWidget::readGroup(const QDomElement &group, const ProcessSet &all,
                                      int processCount)
{
    QString name;
    for (QDomElement child = group.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName().toLower();
        if (tag == QLatin1String("name")) {
            name = child.text();
            // A group named twice, or the group of all processes, is changed
            // by what follows; it gets no second row.
            if (!name.isEmpty() && !VProcessGroup::getGroup(name) && !getRow(name))
                addGroup(name);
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
        } else if (tag == QLatin1String("colorhl")) {
            setRowColorHL(name, QColor(QRgb(child.text().toUInt())));
        } else if (tag == QLatin1String("colorfaded")) {
            setRowColorFaded(name, QColor(QRgb(child.text().toUInt())));
        } else if (tag == QLatin1String("process")) {
            const QString attribute = child.hasAttribute(QStringLiteral("name"))
                    ? child.attribute(QStringLiteral("name"))
                    : child.attribute(QStringLiteral("NAME"));
            if (child.hasAttribute(QStringLiteral("name")) || child.hasAttribute(QStringLiteral("NAME"))) {
                const int rank = attribute.toInt();
                if (VProcess::getVProcessByRank(rank))
                    updateItemAdd(name, rank);
            } else {
                const int index = child.text().toInt();
                const VProcess *process = index < processCount ? VProcess::at(index) : nullptr;
                if (process)
                    updateItemAdd(name, process->getRank());
            }
        } else {
            CompactSet<int> ranks;
            ranks.fromString(child.text());
            ranks = ranks.intersected(all);
            if (!ranks.isEmpty())
                addProcesses(name, ranks);
        }
    }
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
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    file.close();
    Saveable::load(text);
}
