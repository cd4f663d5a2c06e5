#pragma once

#include "profiler/categories/categoryphylum.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QVector>

class Position;

// The phylum of CPU activity: the 23 categories into which every sampled
// stack frame of every thread is sorted, their five families and orders,
// and the rule that categorises one frame. One per process.
class ApplicationActivityCategoryPhylum : public CategoryPhylum
{
public:
    // Made on first use, safely against a concurrent first use; lives until
    // exit.
    static ApplicationActivityCategoryPhylum &instance();

    static QVector<CategoryFamilyObject> createFamilyObjects();
    static QVector<CategoryObject> createCategoryObjects();

    const QSet<CategoryRef> &ompCategories() const { return mOmpCategories; }
    const QSet<CategoryRef> &mpiCallCategories() const { return mMpiCallCategories; }

    // The category of one frame, given the category it would inherit (its
    // caller's, or one derived from its thread's kind; null means NONE).
    // Never null.
    CategoryRef categoriseFunction(const QString &function, const QString &library,
                                   const Position &position, CategoryRef current) const;
    // The category whose user setting matches the whole function name, or
    // null.
    CategoryRef userDefinedCategorisationFunctions(const QString &function) const;
    // Reads the five settings that add functions to categories; the
    // constructor calls it once.
    void updateUserDefinedCategorisationsFromEnvVars();

    const QMap<CategoryRef, QString> &userDefinedCategorisations() const
    {
        return mUserDefinedCategorisations;
    }

    CategoryRef NONE;
    CategoryRef MPI_P2P_MAIN_THREAD;
    CategoryRef MPI_COLLECTIVE_MAIN_THREAD;
    CategoryRef MPI_P2P_IN_OMP;
    CategoryRef MPI_COLLECTIVE_IN_OMP;
    CategoryRef MPI_P2P_OTHER_THREAD;
    CategoryRef MPI_COLLECTIVE_OTHER_THREAD;
    CategoryRef OMP;
    CategoryRef ACCELERATOR;
    CategoryRef PTHREAD_COMPUTE;
    CategoryRef OMP_RUNTIME_OUT_OF_REGION;
    CategoryRef OMP_RUNTIME_IN_REGION;
    CategoryRef PTHREAD_SYNC;
    CategoryRef IO_READ;
    CategoryRef IO_WRITE;
    CategoryRef IO_READ_IN_OMP;
    CategoryRef IO_WRITE_IN_OMP;
    CategoryRef MPI_WORKER;
    CategoryRef MPI_MONITOR;
    CategoryRef OMP_MONITOR;
    CategoryRef UNSPECIFIED_SLEEPING;
    CategoryRef PYTHON_INTERPRETER;
    CategoryRef CALLSITE_TRACING_OVERHEAD;

    CategoryFamilyRef MPI_NORMAL;
    CategoryFamilyRef MPI_IN_OMP;
    CategoryFamilyRef MPI_ON_PTHREAD;
    CategoryFamilyRef IO;
    CategoryFamilyRef OMP_RUNTIME;

    ApplicationActivityCategoryPhylum();
    ~ApplicationActivityCategoryPhylum() override;

private:
    // What the classifiers say of a function name alone, remembered per
    // thread for names seen before (see categoriseFunction).
    struct NameFacts
    {
        CategoryRef user;
        bool mpi = false;
        bool collective = false;
        bool pthreadSync = false;
        bool ompInternal = false;
        bool io = false;
        bool ioRead = false;
    };
    NameFacts nameFacts(const QString &function) const;
    NameFacts classifyName(const QString &function) const;

    // Rule 6: everything called from these keeps the caller's category.
    bool keepsCallersCategory(CategoryRef category) const;

    QSet<CategoryRef> mOmpCategories;
    QSet<CategoryRef> mMpiCallCategories;
    QMap<CategoryRef, QString> mUserDefinedCategorisations;
    // The patterns above, compiled once, in the map's key order; empty and
    // invalid ones are left out, so they never match.
    QVector<QPair<CategoryRef, QRegularExpression>> mCompiledPatterns;
    // Changes whenever the patterns do, so that remembered facts of an
    // older set are not used.
    quint64 mPatternGeneration = 0;
};
