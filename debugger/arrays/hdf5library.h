#pragma once

#include <QString>
#include <QStringList>

#include <hdf5.h>

// The HDF5 library, loaded when an export first needs it rather than with
// the program: it brings some thirty libraries of its own (network, crypto,
// compression) whose loading every start of the program would pay for.
// Only declarations of hdf5.h are used here; its macros for the native
// types and file flags call into the library, so they have members here.
class Hdf5Library
{
public:
#define STRIX_HDF5_FUNCTIONS(X)                                                                  \
    X(H5open) X(H5get_libversion) X(H5Eset_auto2) X(H5Fcreate) X(H5Fclose) X(H5Screate_simple)  \
    X(H5Scopy) X(H5Sclose) X(H5Sselect_none) X(H5Sselect_hyperslab) X(H5Sget_select_npoints)   \
    X(H5Sget_simple_extent_dims) X(H5Dcreate2) X(H5Dwrite) X(H5Dclose) X(H5Tget_size)          \
    X(H5Tcreate) X(H5Tinsert) X(H5Tclose)
#define STRIX_HDF5_NATIVE_TYPES(X)                                                               \
    X(INT) X(UINT) X(SHORT) X(USHORT) X(SCHAR) X(UCHAR) X(LONG) X(ULONG) X(LLONG) X(ULLONG)     \
    X(FLOAT) X(DOUBLE) X(LDOUBLE)

    // decltype names the function's type without using the function.
#define STRIX_HDF5_POINTER(name) decltype(&::name) name = nullptr;
    STRIX_HDF5_FUNCTIONS(STRIX_HDF5_POINTER)
#undef STRIX_HDF5_POINTER
    // The ids of the native types (H5T_NATIVE_INT...), -1 when not loaded.
#define STRIX_HDF5_TYPE(name) hid_t native##name = -1;
    STRIX_HDF5_NATIVE_TYPES(STRIX_HDF5_TYPE)
#undef STRIX_HDF5_TYPE
    // H5F_ACC_TRUNC without the library calls of its macro.
    static constexpr unsigned fileTruncate = 0x0002u;

    // The program's library, loaded on the first call; null when it cannot
    // be, and then loadError() says why.
    static const Hdf5Library *instance();
    static QString loadError();

    // Loads the first of the files (names or paths) that loads and has every
    // function and type; false with the reason in error otherwise.
    bool load(const QStringList &files, QString &error);

private:
    bool resolve(void *handle, QString &error);
};
