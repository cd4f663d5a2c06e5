#pragma once

#include <QString>

// The fixed texts of the comma-separated export of a profile's MPI
// communication matrices. Never translated: the export is
// read by programs.
namespace MpiCommMatrixDataExport {

extern const QString SourceHeader;
extern const QString DestHeader;
extern const QString BucketSuffix;
extern const QString RangeSuffix;
extern const QString HeaderBorder;
extern const QString EmptySpace;
extern const QString BoundsSeparator;
extern const QString NewLine;
extern const QString CommaSeparator;
extern const QString BucketHeader;
extern const QString LowerBoundSuffix;
extern const QString UpperBoundSuffix;
extern const QString NoDataWarning;

} // namespace MpiCommMatrixDataExport
