// Operations on an evaluated slice: confirming that the whole slice may be
// fetched, statistics, the 3D view, exports, going to one element, and the
// table's menu with copying and the comparison across processes.
#include "debugger/arrays/mdarrayactor.h"

#include "common/startup/zorvanetool.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "common/streams/kivtimer.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/statisticswidget.h"
#include "debugger/arrays/graph3d/graph3dgl.h"
#include "debugger/arrays/graph3d/mdavisualise.h"
#include "debugger/arrays/mdaexportaction.h"
#include "debugger/arrays/mdaexportcsvaction.h"
#include "debugger/arrays/mdastatisticsaction.h"
#include "debugger/arrays/mdavisualiseaction.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "gui-util/mdatable.h"

#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

QString toolName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

} // namespace

bool MDArrayActor::checkSize(bool perProcess)
{
    const QString retrieve = tr("To perform this action %1 must retrieve all the elements in the "
                                "array slice.\nThis may take a long time. Do you wish to "
                                "continue?")
                                 .arg(toolName());
    const auto ask = [this](QMessageBox::Icon icon, const QString &text) {
        QMessageBox box(icon, tr("Array Viewer"), text, QMessageBox::Yes | QMessageBox::No,
                        mViewer);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    // Totals are at most the table's limits, so the product fits.
    const quint64 elements = mRowTotal * mColumnTotal;
    if (elements >= 4000001)
        return ask(QMessageBox::Critical,
                   tr("The array slice may be too big to perform this action.\nYou may wish to "
                      "reduce the size of the dimensions.\n")
                       + retrieve);
    if (perProcess && mRanks.totalSize() > 64)
        return ask(QMessageBox::Critical,
                   tr("The process group may be too big to perform this action.\nYou may wish "
                      "to reduce the size of the group.\n")
                       + retrieve);
    if (mDirty.isEmpty() || elements <= 100000)
        return true;
    return ask(QMessageBox::Question, retrieve);
}

MDArrayActor::GoToElementResult::Type MDArrayActor::gotoElementLogic(const QString &text)
{
    static const QRegularExpression separator(QStringLiteral(" *, *"));
    const QStringList parts = text.split(separator);
    const ArrayExpression &expression = mCurrentExpression;
    if (parts.size() != expression.getDimensionCount())
        return GoToElementResult::DimensionMismatch;
    QVector<long long> coordinates;
    coordinates.reserve(parts.size());
    for (const QString &part : parts) {
        bool ok = false;
        const long long value = part.toLongLong(&ok, 10);
        if (!ok)
            return GoToElementResult::InvalidSubscript;
        coordinates.append(value);
    }
    if (expression.getDimensionCount() == 0) {
        mTable->setCurrentCell(0, 0);
        return GoToElementResult::Ok;
    }
    // Each index must lie within its dimension's evaluated bounds: a
    // projection of an index outside them could land on another element.
    for (int i = 0; i < coordinates.size(); ++i) {
        if (coordinates[i] < expression.getZmin(i) || coordinates[i] > expression.getZmax(i))
            return GoToElementResult::OutOfBounds;
    }
    const QVector<long long> position =
        expression.forwardProjection(coordinates, expression.getMaxAxisCount());
    if (position.isEmpty())
        return GoToElementResult::OutOfBounds;
    const long long row = position[0];
    const long long column = position.size() > 1 ? position[1] : 0;
    if (row < 0 || column < 0 || quint64(row) >= mRowTotal || quint64(column) >= mColumnTotal)
        return GoToElementResult::OutOfBounds;
    mTable->setCurrentCell(row, column);
    return GoToElementResult::Ok;
}

void MDArrayActor::gotoElement(const QString &subscript)
{
    switch (gotoElementLogic(subscript)) {
    case GoToElementResult::Ok:
        return;
    case GoToElementResult::DimensionMismatch:
        OfflineBoxes::criticalMsg(mViewer, tr("Error in syntax"),
                                  tr("Number of dimensions does not match array."), QString());
        return;
    case GoToElementResult::InvalidSubscript:
        OfflineBoxes::criticalMsg(
            mViewer, tr("Invalid Subscript"),
            tr("The subscript must be a comma separated list of integers."), QString());
        return;
    case GoToElementResult::OutOfBounds:
        OfflineBoxes::criticalMsg(
            mViewer, tr("Array Index Error"),
            tr("Index for at least one array dimension was out of bounds."), QString());
        return;
    }
}

void MDArrayActor::startExport(bool useAxes, bool sparse, bool binary, bool convertToDouble,
                               bool forceRowMajor, Action *action)
{
    const ArrayExpression &current = mCurrentExpression;
    const ArrayExpression slice(current.getExpression(), current.getReplacees(),
                                current.getDistributedDimensionCount(), current.getZMins(),
                                current.getZMaxs(), current.getZMinExprsIndep(),
                                current.getZMaxExprsIndep(), current.getZMinExprDep(),
                                current.getZMaxExprDep(),
                                useAxes ? current.getAxes() : QVector<int>(),
                                current.isColumnMajor());
    VMaster::evaluateArrayExpression(mRanks, mFilter, slice, {}, {}, {}, {}, true, sparse, false,
                                     binary, convertToDouble, forceRowMajor, false, action);
}

void MDArrayActor::checkType(MDAExportAction *action)
{
    if (!action)
        return;
    QStringList filled;
    mCurrentExpression.fillExpressions(filled);
    const QString first = filled.isEmpty() ? mCurrentExpression.getExpression() : filled.first();
    VProcess *process =
        mRanks.isEmpty() ? nullptr : VProcess::getVProcessByRank((*mRanks.begin()).first);
    if (!process) {
        delete action;
        return;
    }
    QPointer<Action> question = action->setTypeAction();
    process->getType(first, true, question);
    // A question that could not go out was completed and deleted at once:
    // no type will come, so the export ends and closes its file.
    if (!question || !question->wasSentToBackend()) {
        delete question.data();
        delete action;
    }
}

void MDArrayActor::visualiseData()
{
    if (!checkSize(true))
        return;
    mFirstVisualisationAnswer = true;
    checkType(new MDAVisualiseAction(this));
}

void MDArrayActor::visualiseDataReady(ArrayResponse *response)
{
    if (!response)
        return;
    const bool first = mFirstVisualisationAnswer;
    mFirstVisualisationAnswer = false;
    emit visualisationData(response, first, mRowTotal * mColumnTotal >= 100001);
}

MDAVisualise *MDArrayActor::visualisationWindow() const
{
    return mVisualisation;
}

void MDArrayActor::showVisualisationData(ArrayResponse *response, bool first, bool showPoints)
{
    if (!response || !mViewer)
        return;
    if (!mVisualisation) {
        auto *window = new MDAVisualise(mViewer, "Visualize - multi-dimensional array viewer");
        connect(window, &MDAVisualise::launchAssistant, this, &MDArrayActor::launchAssistant);
        window->setModal(false);
        window->setAttribute(Qt::WA_DeleteOnClose);
        connect(window, &QObject::destroyed, this, &MDArrayActor::vizWidgetClosed);
        mVisualisation = window;
        window->show();
    } else if (first) {
        mVisualisation->clear();
    }
    Graph3DGL *plot = mVisualisation->plot;
    if (showPoints)
        plot->showPoints();
    plot->setUpdatesEnabled(false);
    mVisualisation->addData(response);
    plot->setUpdatesEnabled(true);
    plot->update();
}

void MDArrayActor::vizWidgetClosed()
{
    mVisualisation = nullptr;
}

void MDArrayActor::statisticsSelected()
{
    if (mStatisticsValid || !checkSize(false))
        return;
    VProcess::evaluateArrayExpressionStatistics(mRanks, mFilter, mCurrentExpression,
                                                new MDAStatisticsAction(this));
}

void MDArrayActor::result(StatisticsResponse *statistics)
{
    if (!statistics || !mStatistics)
        return;
    mStatistics->setStatistics(statistics);
    mStatisticsValid = true;
}

QStringList MDArrayActor::getStatisticsAsString() const
{
    return mStatistics ? mStatistics->getStatisticsAsString() : QStringList();
}

MDArrayActor::ExportFormat MDArrayActor::formatOfFilter(const QString &filter)
{
    if (filter.contains(QLatin1String("*.hdf5")))
        return HDF5;
    if (filter.contains(QLatin1String("Table")))
        return Table;
    return List;
}

void MDArrayActor::exportData()
{
    if (!checkSize(false))
        return;
    QString selected;
    const QString fileName = FileDialog::getLocalSaveFileName(
        mViewer, tr("Export Data"), QString(),
        tr("List (*.csv);;Table (*.csv);;Hierarchical Data Format v5 (*.hdf5)"), &selected);
    if (fileName.isEmpty())
        return;
    exportData(fileName, formatOfFilter(selected));
}

void MDArrayActor::exportData(const QString &fileName, ExportFormat format)
{
    MDAExportFileAction *action = nullptr;
    switch (format) {
    case HDF5:
        action = new MDAExportHDF5Action(this, mCurrentExpression);
        break;
    case List:
        action = new MDAExportListAction(this, mCurrentExpression);
        break;
    case Table:
        action = new MDAExportCSVAction(this);
        break;
    }
    if (!action->open(fileName)) {
        delete action;
        QMessageBox::critical(mViewer, tr("Export Error"),
                              tr("Could not open file for writing.\nMake sure you have write "
                                 "access."),
                              QMessageBox::Ok);
        return;
    }
    switch (format) {
    case HDF5:
        KIVTimer::masterTimer.eventStart("mda-hdf-export");
        checkType(action);
        break;
    case Table:
        KIVTimer::masterTimer.eventStart("mda-csv-export");
        startExport(true, false, false, false, true, action);
        break;
    case List:
        KIVTimer::masterTimer.eventStart("mda-csv-export");
        startExport(false, true, false, false, false, action);
        break;
    }
}

QMenu *MDArrayActor::createTableMenu()
{
    auto *menu = new QMenu(mTable);
    QAction *copy = menu->addAction(tr("&Copy"));
    connect(copy, &QAction::triggered, mTable, &MDATable::copy);
    if (Morphable::isGroupMode()) {
        QAction *compare = menu->addAction(tr("Compare Element Across &Processes"));
        const MDATableSelection selection = mTable->getCurrentSelection();
        compare->setEnabled(selection.isActive() && selection.numRows() == 1
                            && selection.numCols() == 1);
        connect(compare, &QAction::triggered, this,
                &MDArrayActor::emitCompareElementAcrossProcesses);
    }
    menu->addSeparator();
    QAction *goTo = menu->addAction(tr("&Go To Element"));
    connect(goTo, &QAction::triggered, mViewer.data(), &MDArrayViewer::showGotoElementDialog);
    return menu;
}

void MDArrayActor::tableContextMenuRequested(qlonglong, qlonglong, const QPoint &point)
{
    QPointer<QMenu> menu = createTableMenu();
    menu->exec(point);
    delete menu.data();
}

void MDArrayActor::tableDoubleClicked(qlonglong, qlonglong, int button, const QPoint &)
{
    if (button == Qt::LeftButton && Morphable::isGroupMode())
        emitCompareElementAcrossProcesses();
}

void MDArrayActor::emitCompareElementAcrossProcesses()
{
    const MDATableSelection selection = mTable->getCurrentSelection();
    if (!selection.isActive() || !mViewer)
        return;
    const ArrayExpression expression = mViewer->lastEvaluatedArrayExpression();
    const QVector<long long> coordinates = expression.inverseProjection(
        {quint64(selection.topRow()), quint64(selection.leftCol())});
    emit compareAcrossProcesses(expression.coordsToExpression(coordinates));
}
