/*
 * Stores the answers to an export request as one HDF5 dataset, calling HDF5 through the pointer
 * that Hdf5Library::instance() gives. The calls must come in order: open() makes the file,
 * setType() checks the element type and asks for the slice, and execute() passes each array answer
 * to writeResponse(). The dataspace and dataset are made on the first answer that holds data and
 * shared by later ones, and the destructor closes the handles. A handle of -1 means "not open",
 * which lets closeAll() run more than once. fail() sets mFailed, which stops further writing and a
 * second report.
 */
#include "debugger/arrays/mdaexporthdf5action.h"

#include "debugger/arrays/hdf5library.h"

#include "common/protocol/arrayresponse.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/kivtimer.h"
#include "common/widgets/qqueuedmessagebox.h"
#include "debugger/arrays/mdahyperslab.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"

#include <QFile>


MDAExportHDF5Action::MDAExportHDF5Action(MDArrayActor *actor, const ArrayExpression &expression)
    : MDAExportFileAction(actor)
    , mActor(actor)
    , mExpression(expression)
{
}

MDAExportHDF5Action::~MDAExportHDF5Action()
{
    // The file is complete only once it is closed.
    if (!closeAll() && !mFailed)
        fail();
    KIVTimer::masterTimer.eventEnd("mda-hdf-export", true);
}

QString MDAExportHDF5Action::datasetName(const QString &expression)
{
    QString name = expression;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

bool MDAExportHDF5Action::open(const QString &fileName)
{
    // Kept so that fail() can remove the file later.
    mFileName = fileName;
    const Hdf5Library *h5 = Hdf5Library::instance();
    if (!h5) {
        QQueuedMessageBox::critical(mActor ? mActor->viewer() : nullptr, tr("HDF5 Export Error"),
                                    Hdf5Library::loadError(), QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // HDF5 prints its own error stack on failures; the export reports them.
    h5->H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    mFile = h5->H5Fcreate(QFile::encodeName(fileName).constData(), Hdf5Library::fileTruncate,
                          H5P_DEFAULT, H5P_DEFAULT);
    return mFile >= 0;
}

bool MDAExportHDF5Action::setType(const QString &type)
{
    MDAExportAction::setType(type);
    if (hdf5Type() == notBasic) {
        QQueuedMessageBox::critical(
            mActor->viewer(), tr("HDF5 Export Error"),
            tr("HDF5 export only supports basic types like int, double, INTEGER, REAL, etc."),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // The flags ask for sparse, binary, row-major data without display axes or conversion to
    // double. writeResponse() depends on this: it decodes binary runs and places them by row-major
    // subscripts.
    mActor->startExport(false, true, true, false, true, this);
    return true;
}

void MDAExportHDF5Action::execute(Command *, Response *response)
{
    // The cast gives null for any other kind of response, which is then skipped without failing
    // the export.
    const auto *array = dynamic_cast<const ArrayResponse *>(response);
    if (mFailed || !array || array->isEmpty())
        return;
    if (!writeResponse(*array))
        fail();
}

bool MDAExportHDF5Action::writeResponse(const ArrayResponse &response)
{
    // An open file means a loaded library.
    if (mFile < 0 || hdf5Type() == notBasic || !Hdf5Library::instance())
        return false;
    const Hdf5Library &h5 = *Hdf5Library::instance();
    const int rank = mExpression.getDimensionCount();
    if (rank <= 0)
        return false;
    // This waits for the first answer because only the response tells whether the dimension order
    // must be reversed. With column-major lengths 3, 4, 5 the first length goes to dims[2], so the
    // dataset becomes 5 x 4 x 3. A failure in this block ends the export, so later answers find
    // both handles valid.
    if (mDataspace < 0) {
        QVector<hsize_t> dims(rank);
        for (int i = 0; i < rank; ++i) {
            const int length = mExpression.getDimensionLength(i);
            // A negative length would turn into a huge unsigned extent.
            if (length <= 0)
                return false;
            dims[response.isZColumnMajor() ? rank - 1 - i : i] = hsize_t(length);
        }
        mDataspace = h5.H5Screate_simple(rank, dims.constData(), nullptr);
        if (mDataspace < 0)
            return false;
        mDataset = h5.H5Dcreate2(mFile,
                                 datasetName(mExpression.getExpression()).toLatin1().constData(),
                                 hdf5Type(), mDataspace, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        if (mDataset < 0)
            return false;
    }
    // H5Tget_size returns 0 on failure, and the size is a divisor below.
    const size_t elementSize = h5.H5Tget_size(hdf5Type());
    if (elementSize == 0)
        return false;
    // The extents are read back from the dataspace, so every answer is placed by the dimension
    // order chosen on the first one.
    QVector<hsize_t> dims(rank);
    if (h5.H5Sget_simple_extent_dims(mDataspace, dims.data(), nullptr) != rank)
        return false;
    QVector<quint64> extents(rank);
    for (int i = 0; i < rank; ++i)
        extents[i] = dims[i];

    const QList<ArrayBlock> blocks = response.blocks();
    for (const ArrayBlock &block : blocks) {
        const QList<ArrayElements> runs = block.elements();
        for (const ArrayElements &run : runs) {
            const QVector<quint64> start = run.startSubscript();
            const QVector<quint64> end = run.endSubscript();
            // The values must fill exactly the positions from start to end:
            // fewer or more would shift every later value of the dataset.
            const quint64 positions = mdaRowMajorRunLength(start, end, extents);
            // Malformed base64 decodes to an empty array, which the size check below refuses.
            const QByteArray data =
                QByteArray::fromBase64(run.first().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // The remainder is tested too because the division rounds down: with 8-byte elements,
            // 50 bytes would otherwise pass for 6 positions.
            if (positions == 0 || data.size() % elementSize != 0
                || quint64(data.size()) / elementSize != positions)
                return false;
            // Each run selects on its own copy, which leaves mDataspace unchanged for the next
            // one.
            const hid_t selection = h5.H5Scopy(mDataspace);
            if (selection < 0)
                return false;
            // The copy starts with everything selected, so it is emptied before boxes are added
            // with H5S_SELECT_OR.
            bool ok = h5.H5Sselect_none(selection) >= 0;
            // The order of the boxes does not matter: HDF5 walks a hyperslab selection in
            // row-major order, which is also the order of the run's values.
            const QVector<MDAHyperslabBox> boxes = mdaRowMajorRunBoxes(start, end, extents);
            for (const MDAHyperslabBox &box : boxes) {
                if (!ok)
                    break;
                const QVector<hsize_t> offset(box.start.begin(), box.start.end());
                const QVector<hsize_t> count(box.count.begin(), box.count.end());
                ok = h5.H5Sselect_hyperslab(selection, H5S_SELECT_OR, offset.constData(), nullptr,
                                         count.constData(), nullptr)
                     >= 0;
            }
            // Boxes that overlapped or left a gap would select a different number of points than
            // the run has values.
            ok = ok && h5.H5Sget_select_npoints(selection) == hssize_t(positions);
            const hsize_t memoryLength = hsize_t(positions);
            // The values lie one after another in the buffer, so the memory side is
            // one-dimensional.
            const hid_t memory = ok ? h5.H5Screate_simple(1, &memoryLength, nullptr) : -1;
            ok = ok && memory >= 0
                 && h5.H5Dwrite(mDataset, hdf5Type(), memory, selection, H5P_DEFAULT,
                             data.constData())
                        >= 0;
            // The close call stands before "&& ok" so that it runs even after an earlier failure.
            if (memory >= 0)
                ok = h5.H5Sclose(memory) >= 0 && ok;
            ok = h5.H5Sclose(selection) >= 0 && ok;
            if (!ok)
                return false;
        }
    }
    return true;
}

void MDAExportHDF5Action::fail()
{
    // Later answers are not written.
    mFailed = true;
    // The handles are closed before the file is removed, so HDF5 no longer holds it open. The
    // result is ignored because the file goes anyway.
    closeAll();
    if (!mFileName.isEmpty())
        QFile::remove(mFileName);
    QQueuedMessageBox::critical(mActor->viewer(), tr("Export Error"),
                                tr("The HDF5 file could not be written; it has been removed."),
                                QMessageBox::Ok, QMessageBox::Ok);
}

bool MDAExportHDF5Action::closeAll()
{
    // Nothing was made without the library, nor is it loaded for nothing.
    const Hdf5Library *library = mDataspace >= 0 || mDataset >= 0 || mFile >= 0
            ? Hdf5Library::instance()
            : nullptr;
    if (!library)
        return true;
    const Hdf5Library &h5 = *library;
    bool ok = true;
    if (mDataspace >= 0)
        ok = h5.H5Sclose(mDataspace) >= 0 && ok;
    if (mDataset >= 0)
        ok = h5.H5Dclose(mDataset) >= 0 && ok;
    // The file comes last because HDF5 by default keeps it open while objects in it are open.
    if (mFile >= 0)
        ok = h5.H5Fclose(mFile) >= 0 && ok;
    // Reset even when a close failed, so that no handle is closed twice.
    mDataspace = -1;
    mDataset = -1;
    mFile = -1;
    return ok;
}
