/*
 * Loads the HDF5 library at run time and hands out its functions and native type ids as members of
 * one object. The first call of instance() or loadError() triggers the load, and its result,
 * success or failure, stays for the whole process, so a failed load is not tried again. load()
 * goes through the candidate files in order and lets resolve() check each one that opens; the
 * first to pass every check wins. Callers of instance() have to handle null.
 */
#include "debugger/arrays/hdf5library.h"

#include <QFile>

#include <dlfcn.h>

namespace {

struct Loaded
{
    Hdf5Library library;
    bool ok = false;
    QString error;
};

const Loaded &loaded()
{
    static const Loaded once = [] {
        Loaded made;
        // The library this program was built with: its shared-object name
        // first, then its file.
        made.ok = made.library.load({QStringLiteral(STRIX_HDF5_SONAME),
                                     QStringLiteral(STRIX_HDF5_FILE)},
                                    made.error);
        return made;
    }();
    return once;
}

} // namespace

const Hdf5Library *Hdf5Library::instance()
{
    const Loaded &library = loaded();
    return library.ok ? &library.library : nullptr;
}

QString Hdf5Library::loadError()
{
    return loaded().error;
}

bool Hdf5Library::load(const QStringList &files, QString &error)
{
    QStringList reasons;
    for (const QString &file : files) {
        if (file.isEmpty())
            continue;
        // Kept open for the process's life: the types and files made with
        // it live as long.
        void *handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW makes a library with unresolved functions fail here rather than at a later
        // call; RTLD_LOCAL keeps its symbols out of the global scope, so resolve() looks them up
        // through the handle.
        if (!handle) {
            const char *reason = ::dlerror();
            reasons << (reason ? QString::fromLocal8Bit(reason) : file);
            continue;
        }
        QString reason;
        if (resolve(handle, reason))
            return true;
        reasons << reason;
        ::dlclose(handle);
    }
    error = QStringLiteral("The HDF5 library cannot be loaded: %1")
                    .arg(reasons.isEmpty() ? QStringLiteral("no library file is known")
                                           : reasons.join(QStringLiteral("; ")));
    return false;
}

bool Hdf5Library::resolve(void *handle, QString &error)
{
    // Everything is gathered in a local object and copied to *this at the very end, so a refused
    // library leaves this object as it was.
    Hdf5Library found;
    const auto missing = [&error](const char *name) {
        error = QStringLiteral("the HDF5 library has no %1").arg(QLatin1String(name));
        return false;
    };
// The return in the macro leaves resolve() itself, at the first function not found.
#define STRIX_HDF5_RESOLVE(name)                                                                 \
    found.name = reinterpret_cast<decltype(found.name)>(::dlsym(handle, #name));                 \
    if (!found.name)                                                                             \
        return missing(#name);
    STRIX_HDF5_FUNCTIONS(STRIX_HDF5_RESOLVE)
#undef STRIX_HDF5_RESOLVE
    // The header's H5check() aborts the program on a library of another
    // version than the headers'; here such a library is refused. H5open()
    // gives the native types their ids.
    unsigned major = 0;
    unsigned minor = 0;
    unsigned release = 0;
    if (found.H5get_libversion(&major, &minor, &release) < 0 || major != H5_VERS_MAJOR
        || minor != H5_VERS_MINOR || release != H5_VERS_RELEASE) {
        error = QStringLiteral("the HDF5 library is version %1.%2.%3, not %4.%5.%6")
                        .arg(major).arg(minor).arg(release)
                        .arg(H5_VERS_MAJOR).arg(H5_VERS_MINOR).arg(H5_VERS_RELEASE);
        return false;
    }
    if (found.H5open() < 0) {
        error = QStringLiteral("the HDF5 library does not start");
        return false;
    }
// The symbol is a variable holding the id, so dlsym() gives its address and the id is read through
// it: INT reads H5T_NATIVE_INT_g into nativeINT. This has to follow H5open(), for the ids are
// copied once and not read again.
#define STRIX_HDF5_RESOLVE_TYPE(name)                                                            \
    {                                                                                            \
        const auto *id = static_cast<const hid_t *>(::dlsym(handle, "H5T_NATIVE_" #name "_g"));  \
        if (!id)                                                                                 \
            return missing("H5T_NATIVE_" #name "_g");                                            \
        found.native##name = *id;                                                                \
    }
    STRIX_HDF5_NATIVE_TYPES(STRIX_HDF5_RESOLVE_TYPE)
#undef STRIX_HDF5_RESOLVE_TYPE
    *this = found;
    return true;
}
