/*
 * Defines the fixed texts of the matrix export, once for the whole program. The header must be
 * included here: its extern declarations give these constants external linkage, which a const at
 * namespace scope would otherwise lack, and other files would fail to link.
 */
#include "profiler/profile/words/mpicommmatrixdataexport.h"

const QString MpiCommMatrixDataExport::SourceHeader = QStringLiteral("Rank (src)");
const QString MpiCommMatrixDataExport::DestHeader = QStringLiteral("Rank (dest)");
const QString MpiCommMatrixDataExport::BucketSuffix = QStringLiteral("(bucket)");
const QString MpiCommMatrixDataExport::RangeSuffix = QStringLiteral("(range)");
const QString MpiCommMatrixDataExport::HeaderBorder = QStringLiteral("-");
const QString MpiCommMatrixDataExport::EmptySpace = QStringLiteral(" ");
// The spaces on both sides are part of the separator.
const QString MpiCommMatrixDataExport::BoundsSeparator = QStringLiteral(" - ");
const QString MpiCommMatrixDataExport::NewLine = QStringLiteral("\n");
const QString MpiCommMatrixDataExport::CommaSeparator = QStringLiteral(",");
const QString MpiCommMatrixDataExport::BucketHeader = QStringLiteral("Bucket");
const QString MpiCommMatrixDataExport::LowerBoundSuffix = QStringLiteral("(lower bound)");
const QString MpiCommMatrixDataExport::UpperBoundSuffix = QStringLiteral("(upper bound)");
const QString MpiCommMatrixDataExport::NoDataWarning = QStringLiteral("No data to export.");
