/*
 * Collects communication matrices under their internal names, together with two job-wide
 * indicators. Matrices come in by move, from a list or from XML, and addMatrix() files them all.
 * Merging combines matrices of the same name and both indicators. The two ways of handing matrices
 * out, takeMatrix() and getMatrices(), first force their values into buckets, while writing leaves
 * them as they are.
 */
#include "profiler/responses/sendmpicommmatrixresponse.h"

#include "profiler/responses/lumresponsenames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString NUM_MATRICES = QStringLiteral("num_matrices");
const QString UNSUPPORTED_COMMUNICATOR = QStringLiteral("unsupported_communicator");
const QString WAITSOME_OR_WAITALL_USED = QStringLiteral("waitsome_or_waitall_used");
const QString YES = QStringLiteral("yes");

} // namespace

SendMpiCommMatrixResponse::SendMpiCommMatrixResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_MPI_COMM_MATRIX_DATA)
{
    setMergeAllRequiredByDefault();
}

SendMpiCommMatrixResponse::SendMpiCommMatrixResponse(QList<MpiCommMatrixData> &&matrices,
                                                     int unsupportedCommunicator,
                                                     bool waitsomeOrWaitallUsed)
    : SendMpiCommMatrixResponse()
{
    mUnsupportedCommunicator = unsupportedCommunicator;
    mWaitsomeOrWaitallUsed = waitsomeOrWaitallUsed;
    for (MpiCommMatrixData &matrix : matrices)
        addMatrix(std::move(matrix));
    // The elements were moved from in the loop, so the caller gets back an empty list rather than
    // hollow matrices.
    matrices.clear();
}

void SendMpiCommMatrixResponse::addMatrix(MpiCommMatrixData &&matrix)
{
    // The name is copied before the move, since the matrix may no longer have it afterwards.
    const QString name = matrix.internalName();
    mMatrices.insert(name, std::move(matrix));
}

std::optional<MpiCommMatrixData> SendMpiCommMatrixResponse::takeMatrix(const QString &internalName)
{
    const auto found = mMatrices.find(internalName);
    if (found == mMatrices.end())
        return std::nullopt;
    // The matrix has to be moved out before erase(), which destroys the entry and invalidates the
    // iterator.
    MpiCommMatrixData matrix = std::move(*found);
    mMatrices.erase(found);
    matrix.forceAllValuesBucketed();
    return matrix;
}

QList<MpiCommMatrixData> SendMpiCommMatrixResponse::getMatrices()
{
    QList<MpiCommMatrixData> matrices;
    matrices.reserve(mMatrices.size());
    // The loop variable is a non-const reference, so the bucketing stays in the stored matrices
    // and the copies are taken after it.
    for (MpiCommMatrixData &matrix : mMatrices) {
        matrix.forceAllValuesBucketed();
        matrices.append(matrix);
    }
    return matrices;
}

// The announced number of matrices must all be there; whatever follows them
// is not read.
bool SendMpiCommMatrixResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // A missing or non-numeric count gives 0, and then no matrix is read.
    const int count = attributes.value(NUM_MATRICES).toInt();
    mUnsupportedCommunicator = attributes.value(UNSUPPORTED_COMMUNICATOR).toInt();
    mWaitsomeOrWaitallUsed = attributes.value(WAITSOME_OR_WAITALL_USED) == YES;
    for (int i = 0; i < count; ++i) {
        // Past the last child the reader stands on the answer's end, which
        // the matrix reader names in its message.
        Response::readNextStartElement(reader);
        MpiCommMatrixData matrix;
        if (!matrix.readXml(reader, errorText))
            return false;
        addMatrix(std::move(matrix));
    }
    return true;
}

void SendMpiCommMatrixResponse::writeXml(QXmlStreamWriter &writer) const
{
    // The count is that of the map, so it matches the elements written below: three matrices read
    // with two sharing a name go out as 2. Attributes must precede the child elements, as the
    // writer accepts them only right after a start tag.
    writer.writeAttribute(NUM_MATRICES, QString::number(mMatrices.size()));
    writer.writeAttribute(UNSUPPORTED_COMMUNICATOR, QString::number(mUnsupportedCommunicator));
    writer.writeAttribute(WAITSOME_OR_WAITALL_USED,
                          mWaitsomeOrWaitallUsed ? YES : QStringLiteral("no"));
    for (const MpiCommMatrixData &matrix : mMatrices)
        matrix.writeXml(writer);
}

bool SendMpiCommMatrixResponse::mergeResponse(const Command *,
                                              const SendMpiCommMatrixResponse &other)
{
    // The larger value wins, so 0 with 3 gives 3, whatever order the ranks arrive in.
    mUnsupportedCommunicator = qMax(mUnsupportedCommunicator, other.mUnsupportedCommunicator);
    mWaitsomeOrWaitallUsed = mWaitsomeOrWaitallUsed || other.mWaitsomeOrWaitallUsed;
    // For a name not held yet, [] makes a default matrix, and the other's is merged into that
    // instead of being copied.
    for (auto it = other.mMatrices.cbegin(); it != other.mMatrices.cend(); ++it)
        mMatrices[it.key()].merge(it.value());
    return true;
}
