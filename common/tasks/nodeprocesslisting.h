#pragma once

#include "common/utils/attachlist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads one node's process listing, as printed on the node by
//   ps -A -o pid=,ppid=,args=
// Grammar (one process per line; lines that do not fit are skipped):
//   line         := blank* pid blank+ ppid (blank+ command-line)?
//   pid, ppid    := decimal digits
//   command-line := program (blank argument)*   the rest of the line
// The process name is the file name of the program, the executable the
// program as written. A process with an MPI starter (mpirun, mpiexec,
// mpiexec.hydra, orterun, prterun, srun, aprun) among its ancestors gets the
// job id "<host>:<starter pid>" of the nearest one, the form by which the
// attach dialog nests a job's processes; others have no job id.
namespace NodeProcessListing {

// The remote command that prints the listing above.
QStringList listingCommand();
AttachList read(const QByteArray &listing, const QString &host);
// Whether a host name may be handed to the remote shell as one argument:
// not empty, not starting with "-", without blanks or control characters.
bool isAcceptableHostName(const QString &host);

} // namespace NodeProcessListing
