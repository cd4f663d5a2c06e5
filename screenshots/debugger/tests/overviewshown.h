#pragma once

// What the debugger window shows as its overview picture is taken, read from
// its widgets in the overview's coordinates, and the numbered discs read
// from the picture: the tests of the overview scene and of the run of every
// scene check with them that the discs stand in what they mark and clear of
// every text the window shows.

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfiles.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/mainwindow/threadgroupwidget.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "scenerun.h"
#include "screenshots/cellroom.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QComboBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeView>

#include <cmath>

namespace overviewshown {

// The size a tab asks for, its text whole; the tab bar keeps it to itself.
struct TabSizeHint : QTabBar
{
    static QSize (QTabBar::*member())(int) const { return &TabSizeHint::tabSizeHint; }
};

// Whether the widget is shown inside the window, at its place in the
// window's layout (not while the window puts its docks back, when it passes
// through places outside it).
inline bool shownIn(const QWidget *widget, const QWidget *window)
{
    return widget && widget->isVisible() && !widget->visibleRegion().isEmpty()
        && window->rect().contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

// A text the window shows, by what it is, and where it lies in the picture.
struct Text
{
    QString text;
    QRect place;
};

// What the window shows as its picture is taken.
struct Overview
{
    QStringList editorFiles;
    QStringList elidedTabs;
    QStringList projectFiles;
    // Project Files' rows in sight that the picture shows cut: by the
    // column's width, the view's edges or its bottom edge across the row.
    QStringList projectFilesCut;
    QString currentGroup;
    int threads = -1;
    // In the overview's coordinates: the process groups and the locals that
    // discs 2 and 4 mark, and the locals' values they must leave readable.
    QRect groups;
    QRect locals;
    QList<QRect> values;
    QList<int> shownLines;
    // The Evaluate pane that disc 5 marks: each expression as "name=value"
    // with its value cell whole in the pane, and where those values are.
    QStringList evaluated;
    QList<QRect> evaluatedValues;
    // Every text the window shows: its tabs, labels, headers, the cells of
    // its trees and the lines of its code view.
    QList<Text> texts;
    // What the discs mark, in their order: the tool bar row, the process
    // groups, the threads, the locals, the evaluated expressions, the
    // parallel stacks, the code view and the project files; a null
    // rectangle for one not shown.
    QList<Text> marked;
    QSize size;

    // Read as the picture is saved: the tree fills the rows of a file it
    // opened as the grab lays it out, after the grab's paint was sent.
    void noteProjectFilesCut(KIVMainGUI *gui)
    {
        projectFilesCut.clear();
        ProjectFiles *files = gui->getProjectFiles();
        const QTreeView *tree = files ? files->getTreeView() : nullptr;
        if (!tree)
            return;
        const QRect view = tree->viewport()->rect();
        // The rows as the tree lays them out, from the first in sight down.
        for (QModelIndex index = tree->indexAt(QPoint(1, 0)); index.isValid();
             index = tree->indexBelow(index)) {
            const QRect cell = tree->visualRect(index);
            if (cell.top() >= view.height())
                break;
            const QString text = index.data().toString();
            if (text.isEmpty())
                continue;
            const int needed = cellroom::textWidth(tree, index, text);
            if (!view.contains(cell.adjusted(0, 0, needed - cell.width(), 0))
                || needed > cell.width())
                projectFilesCut << text;
        }
    }

    void note(MainWindow *main, KIVMainGUI *gui)
    {
        size = main->size();
        editorFiles.clear();
        if (EditorManager *editors = gui->getEditorManager()) {
            for (CodeEditor *editor : editors->getAllEditors())
                editorFiles << editor->getDebugPath();
        }
        const auto inOverview = [main](const QWidget *widget, const QRect &rect) {
            return QRect(Screenshots::overviewPoint(main, widget->mapTo(main, rect.topLeft())),
                         Screenshots::overviewPoint(main, widget->mapTo(main, rect.bottomRight())));
        };
        texts.clear();
        const auto noteText = [this, &inOverview](const QWidget *widget, const QString &text,
                                                  const QRect &rect) {
            if (!text.trimmed().isEmpty() && rect.isValid())
                texts.append({text, inOverview(widget, rect.intersected(widget->rect()))});
        };
        // The lines the editor shows whole, and where their texts are.
        if (KIVCodeEditor *editor = gui->getActiveKIVEditor(); editor && editor->isVisible()) {
            QPlainTextEdit *text = editor->getBaseEditor();
            const QRect view = text->viewport()->rect();
            shownLines.clear();
            for (QTextBlock block = text->document()->firstBlock(); block.isValid();
                 block = block.next()) {
                const QRect line = text->cursorRect(QTextCursor(block));
                if (view.contains(line))
                    shownLines << block.blockNumber() + 1;
                if (!view.intersects(line) || !block.layout() || block.layout()->lineCount() == 0)
                    continue;
                // From the first character that is not a blank: the
                // indentation shows nothing.
                const QTextLine first = block.layout()->lineAt(0);
                const QString code = block.text();
                int start = 0;
                while (start < code.size() && code.at(start).isSpace())
                    ++start;
                const int left = int(first.cursorToX(start));
                const int right = int(std::ceil(first.naturalTextRect().right()));
                if (start < code.size())
                    noteText(text->viewport(), code,
                             QRect(line.left() + left, line.top(), right - left, line.height()));
            }
        }
        // The dock tabs are the tab bars the window lays out itself.
        elidedTabs.clear();
        for (QTabBar *bar : main->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
            // One the window keeps unused lies outside it.
            if (!bar->isVisible() || !main->rect().contains(bar->geometry()))
                continue;
            for (int tab = 0; tab < bar->count(); ++tab) {
                if (bar->tabRect(tab).width() < (bar->*TabSizeHint::member())(tab).width())
                    elidedTabs << bar->tabText(tab);
                noteText(bar, bar->tabText(tab), bar->tabRect(tab));
            }
        }
        for (QLabel *label : main->findChildren<QLabel *>()) {
            if (!shownIn(label, main) || label->text().isEmpty())
                continue;
            const QRect rect = label->style()->itemTextRect(
                label->fontMetrics(), label->contentsRect(), int(label->alignment()),
                label->isEnabled(), label->text());
            noteText(label, label->text(), rect);
        }
        for (QTreeView *tree : main->findChildren<QTreeView *>()) {
            if (!shownIn(tree, main) || !tree->model())
                continue;
            QHeaderView *header = tree->header();
            if (shownIn(header, main)) {
                for (int column = 0; column < header->count(); ++column) {
                    if (header->isSectionHidden(column))
                        continue;
                    const QString title =
                        tree->model()->headerData(column, Qt::Horizontal).toString();
                    noteText(header, title,
                             QRect(header->sectionViewportPosition(column), 0,
                                   header->sectionSize(column), header->height()));
                }
            }
            const QRect shown = tree->viewport()->rect();
            for (QModelIndex row = tree->indexAt(QPoint(1, 1)); row.isValid();
                 row = tree->indexBelow(row)) {
                if (!tree->visualRect(row).intersects(shown))
                    break;
                for (int column = 0; column < header->count(); ++column) {
                    const QModelIndex cell = row.siblingAtColumn(column);
                    if (header->isSectionHidden(column))
                        continue;
                    const QRect rect = tree->visualRect(cell);
                    const QString text = cell.data().toString();
                    // The text from the cell's left edge, after its icon;
                    // a value's after the graph of its ranks' values.
                    const bool drawn = !cell.data(Qt::DecorationRole).isNull() || column > 0;
                    const int width = (drawn ? rect.height() : 0)
                        + tree->fontMetrics().horizontalAdvance(text) + 6;
                    noteText(tree->viewport(), text,
                             QRect(rect.topLeft(), QSize(qMin(width, rect.width()), rect.height())));
                }
            }
        }
        projectFiles.clear();
        if (ProjectFiles *files = gui->getProjectFiles())
            scenerun::collectTexts(files->getTreeView()->model(), QModelIndex(), &projectFiles);
        if (auto *box = main->findChild<QComboBox *>(QStringLiteral("group_selector")))
            currentGroup = box->currentText();
        if (auto *strip = main->findChild<ThreadGroupWidget *>())
            threads = strip->mainRow() ? int(strip->mainRow()->getItems().storedSize()) : 0;
        // The value's icon and its text from the cell's left edge.
        const auto valueText = [&inOverview](const QTreeView *view, const QModelIndex &value) {
            const QRect cell = view->visualRect(value);
            const int width = cell.height()
                + view->fontMetrics().horizontalAdvance(value.data().toString()) + 6;
            return inOverview(view->viewport(), QRect(cell.topLeft(), QSize(width, cell.height())));
        };
        evaluated.clear();
        evaluatedValues.clear();
        if (KIVEvaluateView *view = gui->getEvaluateView(); view && view->isVisible()) {
            const QAbstractItemModel *model = static_cast<QTreeView *>(view)->model();
            for (int row = 0; model && row < model->rowCount(); ++row) {
                const QModelIndex value = model->index(row, 1);
                if (!view->viewport()->rect().contains(view->visualRect(value)))
                    continue;
                evaluated << model->index(row, 0).data().toString() + QLatin1Char('=')
                        + value.data().toString();
                evaluatedValues << valueText(view, value);
            }
        }
        if (KIVGroupDockWindow *dock = gui->getGroupDockWindow(); dock && shownIn(dock, main))
            groups = inOverview(dock, dock->rect());
        marked.clear();
        const auto mark = [&](const char *name, const QWidget *widget) {
            marked.append({QLatin1String(name),
                           shownIn(widget, main) ? inOverview(widget, widget->rect()) : QRect()});
        };
        KIVGroupDockWindow *controls = gui->getGroupDockWindow();
        QWidget *toolBar = controls ? controls->processControls() : nullptr;
        if (shownIn(toolBar, main)) {
            const QRect bar(toolBar->mapTo(main, QPoint(0, 0)), toolBar->size());
            marked.append({QStringLiteral("tool bars"),
                           inOverview(main, QRect(0, bar.top(), main->width(), bar.height()))});
        } else {
            marked.append({QStringLiteral("tool bars"), QRect()});
        }
        mark("process groups", controls ? controls->getViewer() : nullptr);
        mark("threads", main->findChild<QDockWidget *>(QStringLiteral("Thread DockWindow")));
        mark("locals", gui->getLocalsView());
        mark("evaluated expressions", gui->getEvaluateView());
        mark("parallel stacks", gui->getParallelStackView());
        KIVCodeEditor *code = gui->getActiveKIVEditor();
        mark("code view", code ? code->getBaseEditor() : nullptr);
        ProjectFiles *files = gui->getProjectFiles();
        mark("project files", files ? files->getTreeView() : nullptr);
        KIVLocalsView *view = gui->getLocalsView();
        if (view && shownIn(view, main)) {
            locals = inOverview(view, view->rect());
            values.clear();
            const QAbstractItemModel *model = static_cast<QTreeView *>(view)->model();
            for (int row = 0; model && row < model->rowCount(); ++row) {
                const QModelIndex value = model->index(row, 1);
                if (value.data().toString().isEmpty()
                    || !view->viewport()->rect().intersects(view->visualRect(value)))
                    continue;
                values << valueText(view, value);
            }
        }
    }
};

inline bool isDark(const QColor &colour)
{
    return colour.red() < 70 && colour.green() < 70 && colour.blue() < 70;
}

// Whether a square of dark pixels as large as a disc's middle lies within
// the rectangle: text strokes are never so thick.
inline bool holdsDisc(const QImage &picture, const QRect &area, int side)
{
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y + side <= inside.bottom() + 1; ++y) {
        for (int x = inside.left(); x + side <= inside.right() + 1; ++x) {
            bool dark = true;
            for (int dy = 0; dark && dy < side; dy += 2) {
                for (int dx = 0; dark && dx < side; dx += 2)
                    dark = isDark(picture.pixelColor(x + dx, y + dy));
            }
            if (dark)
                return true;
        }
    }
    return false;
}

// The centres of the numbered discs of the radius in the picture, top to
// bottom: a point is a disc's centre when the disc's dark ring runs round
// it at all eight points of the compass and its white number lies within.
inline QList<QPoint> discCentres(const QImage &image, int radius)
{
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    const int ring = radius - 3;
    const int diagonal = int(ring * 0.7);
    const QPoint onRing[] = {{ring, 0},        {-ring, 0},        {0, ring},
                             {0, -ring},       {diagonal, diagonal}, {-diagonal, diagonal},
                             {diagonal, -diagonal}, {-diagonal, -diagonal}};
    const auto dark = [&picture](const QPoint &p) {
        const QRgb pixel = picture.pixel(p);
        return qRed(pixel) < 70 && qGreen(pixel) < 70 && qBlue(pixel) < 70;
    };
    const auto light = [&picture](const QPoint &p) {
        const QRgb pixel = picture.pixel(p);
        return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
    };
    // Candidate centres, gathered into one disc where they lie together.
    QList<QList<QPoint>> discs;
    const QRect inside = picture.rect().adjusted(radius, radius, -radius, -radius);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QPoint centre(x, y);
            bool ringDark = true;
            for (const QPoint &offset : onRing)
                ringDark = ringDark && dark(centre + offset);
            if (!ringDark)
                continue;
            // Round the disc lies what it stands on, not more dark.
            int beyond = 0;
            for (const QPoint &offset : onRing) {
                const QPoint outside = centre + offset * (radius + 3) / ring;
                beyond += picture.rect().contains(outside) && !dark(outside);
            }
            if (beyond < 5)
                continue;
            bool number = false;
            for (int dy = -radius / 3; !number && dy <= radius / 3; ++dy)
                for (int dx = -radius / 3; !number && dx <= radius / 3; ++dx)
                    number = light(centre + QPoint(dx, dy));
            if (!number)
                continue;
            bool joined = false;
            for (QList<QPoint> &disc : discs) {
                if ((disc.first() - centre).manhattanLength() <= radius) {
                    disc.append(centre);
                    joined = true;
                    break;
                }
            }
            if (!joined)
                discs.append({centre});
        }
    }
    QList<QPoint> centres;
    for (const QList<QPoint> &disc : qAsConst(discs)) {
        QPoint sum;
        for (const QPoint &point : disc)
            sum += point;
        centres.append(sum / disc.size());
    }
    return centres;
}

// Whether the disc of the radius round the centre covers part of the
// rectangle.
inline bool covers(const QPoint &centre, int radius, const QRect &rect)
{
    const int x = qBound(rect.left(), centre.x(), rect.right());
    const int y = qBound(rect.top(), centre.y(), rect.bottom());
    const int dx = centre.x() - x;
    const int dy = centre.y() - y;
    return dx * dx + dy * dy < radius * radius;
}

// The texts the discs cover, each named with the disc's centre.
inline QStringList coveredTexts(const QList<QPoint> &discs, int radius, const QList<Text> &texts)
{
    QStringList covered;
    for (const QPoint &disc : discs) {
        for (const Text &text : texts) {
            if (covers(disc, radius, text.place))
                covered << QStringLiteral("\"%1\" under the disc at %2,%3")
                               .arg(text.text.trimmed().left(40))
                               .arg(disc.x())
                               .arg(disc.y());
        }
    }
    return covered;
}

// The marked areas in which no disc stands (or which the window does not
// show), by name.
inline QStringList unmarked(const QList<QPoint> &discs, const QList<Text> &marked)
{
    QStringList missing;
    for (const Text &area : marked) {
        bool found = false;
        for (const QPoint &disc : discs)
            found = found || area.place.contains(disc);
        if (!found)
            missing << area.text;
    }
    return missing;
}

inline QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace overviewshown
