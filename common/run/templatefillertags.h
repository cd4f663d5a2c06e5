#pragma once

#include <QString>
#include <QStringList>

// The tags of a queue template that the launch system fills itself: the
// program, the job size, the launcher, the suite's programs, the job id.
// The front end never fills them; it uses the list to tell them apart from
// the variables the user must give.
class TemplateFillerTags
{
public:
    TemplateFillerTags() = delete;

    static const char *const TAG_PROGRAM;
    static const char *const TAG_ARGS;
    static const char *const TAG_NUMTHREADS;
    static const char *const TAG_OMPNUMTHREADS;
    static const char *const TAG_NUMPROCS;
    static const char *const TAG_NUMPROCSPLUSONE;
    static const char *const TAG_NUMNODES;
    static const char *const TAG_NUMNODESPLUSONE;
    static const char *const TAG_PROCSPERNODE;
    static const char *const TAG_PROCSPERNODEPLUSONE;
    static const char *const TAG_JOBID;
    static const char *const TAG_MPI;
    static const char *const TAG_MPIRUN;
    static const char *const TAG_MPI_ARGUMENTS;
    static const char *const TAG_EXTRA_MPI_ARGUMENTS;
    static const char *const TAG_AUTO_MPI_ARGUMENTS;
    static const char *const TAG_WORKING_DIRECTORY;
    static const char *const TAG_INPUT_FILE;
    static const char *const TAG_AUTO_LAUNCH;
    static const char *const TAG_AUTOMATIC_LAUNCH;
    static const char *const TAG_DEBUG_STARTER;
    static const char *const TAG_KIVPATH;
    static const char *const TAG_KIV_DEBUGGER;
    static const char *const TAG_KIV_DEBUGGER_ARGUMENTS;
    static const char *const TAG_KIV_CLIENT;
    static const char *const TAG_KIV_MPIRUN;
    static const char *const TAG_BSUB_SUBMIT;

    // Built from the suite's own names, so they follow a renamed program.
    static QString TAG_SUITEPATH();
    static QString TAG_SUITE_DEBUGGER();
    static QString TAG_SUITE_DEBUGGER_ARGUMENTS();
    static QString TAG_SUITE_CLIENT();
    static QString TAG_SUITE_MPIRUN();

    // Every supported tag, a new list on each call.
    static QStringList getSupportedTags();
};
