#pragma once

#include <QFlags>
#include <QString>

class QDebug;

// The most ranks for which the profiling session collects a matrix it chose
// automatically, and one the user chose (46340 squared still fits an int).
constexpr int MPI_MATRIX_MAX_AUTO_RANKS = 1024;
constexpr int MPI_MATRIX_MAX_RANKS = 46340;

// Which MPI communication matrices a profiling run collects: none, an
// automatic choice, or any mix of calls, bytes and time. Its text form
// ("auto", "calls,time", ...) is what the command line, the configuration and
// the sampler's play command carry.
class MpiCommMatrixType
{
public:
    // Stored as flags in files and commands: values never change.
    enum value_type {
        None = 0,
        Auto = 1,
        Calls = 2,
        Bytes = 4,
        Time = 8,
    };
    using Flags = QFlags<value_type>;

    MpiCommMatrixType() = default;
    MpiCommMatrixType(value_type type)
        : mFlags(type)
    {
    }
    MpiCommMatrixType(Flags flags)
        : mFlags(flags)
    {
    }

    operator Flags() const { return mFlags; }

    bool isEmpty() const { return !mFlags; }
    // True when every bit of the type is set; None is enabled only in the
    // empty set.
    bool isEnabled(value_type type) const;
    void setEnabled(value_type type, bool on);

    // The names of the set flags in the order auto, calls, bytes, time,
    // joined with ","; empty for the empty set.
    QString toString() const;
    // Names separated by "," (empty parts skipped), each exactly "auto",
    // "calls", "bytes" or "time"; any other part gives the empty set.
    static MpiCommMatrixType fromString(const QString &text);

    // What the run dialog shows for one choice; a value that is not a single
    // choice gives "unknown-mpi-comm-matrix-type" and an empty tool tip.
    static QString displayName(value_type type);
    static QString tooltip(value_type type);

    bool operator==(const MpiCommMatrixType &other) const { return mFlags == other.mFlags; }
    bool operator!=(const MpiCommMatrixType &other) const { return !(*this == other); }

private:
    Flags mFlags;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MpiCommMatrixType::Flags)

// The text form as a quoted string followed by the number, e.g. "calls"(2).
QDebug operator<<(QDebug debug, const MpiCommMatrixType &type);
