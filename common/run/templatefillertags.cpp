/*
 * Defines the words of a queue template that the launch system replaces, and lists them so that
 * the form can leave them out of the rows it adds for undefined tags. The fixed words are
 * constants, while the suite's own are put together on each call from the names in FileName. A new
 * tag needs a definition and also an entry in getSupportedTags(), or the form asks the user for
 * its value.
 */
#include "common/run/templatefillertags.h"

#include "common/utils/filename.h"

// These are the literal words that template files contain, so changing one means that files using
// the old word no longer match. Each keeps the ending "_TAG", by which TemplateParser recognises a
// tag.
const char *const TemplateFillerTags::TAG_PROGRAM = "PROGRAM_TAG";
const char *const TemplateFillerTags::TAG_ARGS = "PROGRAM_ARGUMENTS_TAG";
const char *const TemplateFillerTags::TAG_NUMTHREADS = "NUM_THREADS_TAG";
const char *const TemplateFillerTags::TAG_OMPNUMTHREADS = "OMP_NUM_THREADS_TAG";
const char *const TemplateFillerTags::TAG_NUMPROCS = "NUM_PROCS_TAG";
const char *const TemplateFillerTags::TAG_NUMPROCSPLUSONE = "NUM_PROCS_PLUS_ONE_TAG";
const char *const TemplateFillerTags::TAG_NUMNODES = "NUM_NODES_TAG";
const char *const TemplateFillerTags::TAG_NUMNODESPLUSONE = "NUM_NODES_PLUS_ONE_TAG";
const char *const TemplateFillerTags::TAG_PROCSPERNODE = "PROCS_PER_NODE_TAG";
const char *const TemplateFillerTags::TAG_PROCSPERNODEPLUSONE = "PROCS_PER_NODE_PLUS_ONE_TAG";
const char *const TemplateFillerTags::TAG_JOBID = "JOB_ID_TAG";
const char *const TemplateFillerTags::TAG_MPI = "MPI_TAG";
const char *const TemplateFillerTags::TAG_MPIRUN = "MPIRUN_TAG";
const char *const TemplateFillerTags::TAG_MPI_ARGUMENTS = "MPI_ARGUMENTS_TAG";
const char *const TemplateFillerTags::TAG_EXTRA_MPI_ARGUMENTS = "EXTRA_MPI_ARGUMENTS_TAG";
const char *const TemplateFillerTags::TAG_AUTO_MPI_ARGUMENTS = "AUTO_MPI_ARGUMENTS_TAG";
const char *const TemplateFillerTags::TAG_WORKING_DIRECTORY = "WORKING_DIRECTORY_TAG";
const char *const TemplateFillerTags::TAG_INPUT_FILE = "INPUT_FILE_TAG";
const char *const TemplateFillerTags::TAG_AUTO_LAUNCH = "AUTO_LAUNCH_TAG";
const char *const TemplateFillerTags::TAG_AUTOMATIC_LAUNCH = "AUTOMATIC_LAUNCH_TAG";
const char *const TemplateFillerTags::TAG_DEBUG_STARTER = "DEBUG_STARTER_TAG";
const char *const TemplateFillerTags::TAG_KIVPATH = "KIVPATH_TAG";
const char *const TemplateFillerTags::TAG_KIV_DEBUGGER = "KIV_DEBUGGER_TAG";
const char *const TemplateFillerTags::TAG_KIV_DEBUGGER_ARGUMENTS = "KIV_DEBUGGER_ARGUMENTS_TAG";
const char *const TemplateFillerTags::TAG_KIV_CLIENT = "KIV_CLIENT_TAG";
const char *const TemplateFillerTags::TAG_KIV_MPIRUN = "KIV_MPIRUN_TAG";
const char *const TemplateFillerTags::TAG_BSUB_SUBMIT = "BSUB_SUBMIT_TAG";

namespace {

// "strix-backend" gives "STRIX_BACKEND" followed by the suffix.
QString programTag(const char *program, const char *suffix)
{
    // Hyphens have to go because the parser's tag search accepts only letters, digits and
    // underscores: in "STRIX-BACKEND_TAG" it would find just "BACKEND_TAG".
    return QString::fromLatin1(program).replace(QLatin1Char('-'), QLatin1Char('_')).toUpper()
        + QLatin1String(suffix);
}

} // namespace

QString TemplateFillerTags::TAG_SUITEPATH()
{
    // The variable's name is taken as it is, without the change of hyphens and case that
    // programTag() makes.
    return QString::fromLatin1(FileName::suitePathEnvVar) + QLatin1String("_TAG");
}

QString TemplateFillerTags::TAG_SUITE_DEBUGGER()
{
    return programTag(FileName::strixBackend, "_TAG");
}

QString TemplateFillerTags::TAG_SUITE_DEBUGGER_ARGUMENTS()
{
    // The suffix alone sets this tag apart from TAG_SUITE_DEBUGGER(): "strix-backend" gives
    // "STRIX_BACKEND_ARGUMENTS_TAG" here and "STRIX_BACKEND_TAG" there.
    return programTag(FileName::strixBackend, "_ARGUMENTS_TAG");
}

QString TemplateFillerTags::TAG_SUITE_CLIENT()
{
    return programTag(FileName::strixClient, "_TAG");
}

QString TemplateFillerTags::TAG_SUITE_MPIRUN()
{
    return programTag(FileName::strixMpirun, "_TAG");
}

QStringList TemplateFillerTags::getSupportedTags()
{
    QStringList tags;
    // The count is 22 from the first loop, 3 single entries, 4 from the second loop and 4 suite
    // programs. It only reserves room, so a tag added without raising it costs at most a
    // reallocation.
    tags.reserve(33);
    // The order does not matter to TemplateWidget, which removes each entry from the required tags
    // by its text.
    for (const char *tag :
         {TAG_AUTOMATIC_LAUNCH, TAG_AUTO_LAUNCH, TAG_DEBUG_STARTER, TAG_KIV_DEBUGGER,
          TAG_KIV_CLIENT, TAG_PROGRAM, TAG_ARGS, TAG_NUMPROCS, TAG_NUMPROCSPLUSONE, TAG_NUMNODES,
          TAG_NUMTHREADS, TAG_OMPNUMTHREADS, TAG_NUMNODESPLUSONE, TAG_PROCSPERNODE,
          TAG_PROCSPERNODEPLUSONE, TAG_MPI, TAG_EXTRA_MPI_ARGUMENTS, TAG_KIV_DEBUGGER_ARGUMENTS,
          TAG_WORKING_DIRECTORY, TAG_INPUT_FILE, TAG_AUTO_MPI_ARGUMENTS, TAG_MPIRUN})
        tags.append(QLatin1String(tag));
    // One word to the template's tag search: listing it keeps it from being
    // taken for a variable of the user's.
    tags.append(QStringLiteral("NUM_NODES_TAGxPROCS_PER_NODE_TAG"));
    tags.append(QLatin1String(TAG_KIVPATH));
    tags.append(TAG_SUITEPATH());
    for (const char *tag : {TAG_JOBID, TAG_BSUB_SUBMIT, TAG_MPI_ARGUMENTS, TAG_KIV_MPIRUN})
        tags.append(QLatin1String(tag));
    tags.append(TAG_SUITE_DEBUGGER_ARGUMENTS());
    tags.append(TAG_SUITE_DEBUGGER());
    tags.append(TAG_SUITE_CLIENT());
    tags.append(TAG_SUITE_MPIRUN());
    return tags;
}
