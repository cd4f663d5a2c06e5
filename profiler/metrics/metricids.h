#pragma once

#include <QString>

// Ids of the catalogue's metrics that code outside the catalogue names, so
// that every reader spells them as the definitions do.
inline const QString METRIC_RSS = QStringLiteral("rss");
inline const QString METRIC_INSTR_FP = QStringLiteral("instr_fp");
inline const QString METRIC_MPI_TIME_IN_CALL = QStringLiteral("mpi_call_time");
inline const QString METRIC_BYTES_READ_PER_SEC = QStringLiteral("bytes_read");
inline const QString METRIC_BYTES_WRITTEN_PER_SEC = QStringLiteral("bytes_written");
