#pragma once

#include "common/protocol/responseadaptor.h"
#include "profiler/responses/mpicommmatrixdata.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// "lum_send_mpi_comm_matrix_data_response": the MPI communication matrices
// of the ranks, filed by internal name, with whether communication outside
// MPI_COMM_WORLD was seen (which the matrices do not record) and whether
// MPI_Waitsome or MPI_Waitall were used (whose time belongs to no single
// rank).
//
//   <response ... num_matrices="n" unsupported_communicator="int"
//                 waitsome_or_waitall_used="yes|no">
//     <comm_mat_data .../>... ascending by internal name
//   </response>
class SendMpiCommMatrixResponse : public ResponseAdaptor<SendMpiCommMatrixResponse>
{
public:
    SendMpiCommMatrixResponse();
    // A later matrix of a name replaces an earlier one.
    SendMpiCommMatrixResponse(QList<MpiCommMatrixData> &&matrices, int unsupportedCommunicator,
                              bool waitsomeOrWaitallUsed);

    int unsupportedCommunicator() const { return mUnsupportedCommunicator; }
    bool waitsomeOrWaitallUsed() const { return mWaitsomeOrWaitallUsed; }

    // Replaces a matrix of the same internal name.
    void addMatrix(MpiCommMatrixData &&matrix);
    // The matrix of that name, removed and with all its values in buckets;
    // nothing when there is none.
    std::optional<MpiCommMatrixData> takeMatrix(const QString &internalName);
    // Puts every matrix's values into buckets, in place, and gives copies
    // in ascending order of internal name.
    QList<MpiCommMatrixData> getMatrices();

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override { return true; }
    void writeXml(QXmlStreamWriter &writer) const override;
    bool mergeResponse(const Command *command, const SendMpiCommMatrixResponse &other) override;

private:
    QMap<QString, MpiCommMatrixData> mMatrices;
    int mUnsupportedCommunicator = 0;
    bool mWaitsomeOrWaitallUsed = false;
};
