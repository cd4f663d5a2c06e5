#pragma once

#include "common/launch/mpiversioninfo.h"

#include <QString>
#include <QStringList>

class ErrorContext;
class Exception;

// Values that several translators put into their texts.
namespace TranslatorSupport {

QString suiteName();
QString supportContact();
QString supportTeam();
QString envPrefix();
QString backendName();
QString clientName();
QString optionsName();

// Message n of the report's chain; empty when it has fewer.
QString message(const Exception &e, int index = 0);
QString lastMessage(const Exception &e);
QString joinedMessages(const Exception &e, const QString &separator);

// The file-name part of the MPI starter, or the fallback when the
// implementation is not known or names no starter.
QString starterName(const MPIVersionInfo &mpi, const QString &fallback);
QString defaultStarterName(const MPIVersionInfo &mpi, const QString &fallback);
// "MPI", "UPC" or "Co-Array Fortran": the context's word when the
// implementation is known, else "MPI".
QString paradigmWord(const ErrorContext &ctx, const MPIVersionInfo &mpi);
QString fileNamePart(const QString &path);
// The full name under which a setting is given: the first of KIV_, LUM_
// and ZORVANE_ under which it is set, else STRIX_.
QString settingName(const char *name);
// Text for rich text: "&", "<", ">" escaped and line breaks as "<br />".
QString escaped(const QString &text);

} // namespace TranslatorSupport
