#pragma once

// The file format of an MPI communication matrix export.
enum MpiCommMatrixDataExportType {
    MpiCommMatrixDataExportNone = 0,
    MpiCommMatrixDataExportText = 1,
    MpiCommMatrixDataExportCsv = 2,
};
