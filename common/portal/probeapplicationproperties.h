#pragma once

#include "applicationproperties.h"

#include <QString>
#include <QStringRef>

class QProcess;
class QTextStream;

// The probe of a program on the local host: its symbol table (`nm -p`),
// its version query (Python interpreters only) and its shared libraries
// (`ldd`). Blocks the caller while the programs run: at most 30 s for each
// to start, 3 s for all of its output, 30 s for it to end.
namespace ProbeApplicationProperties {

ApplicationProperties probe(const QString &app, ApplicationProperties::Types types);

// The parsers read until the program's output ends (true) or the time-out
// passes (false; the program is then killed and the parser's time-out
// action taken). With no process they read the stream to its end.
bool parseNmOutput(ApplicationProperties &properties, QTextStream &stream, QProcess *process,
                   int timeoutMs);
bool parseVersionOutput(ApplicationProperties &properties, QProcess *process, int timeoutMs);
bool parseLddOutput(ApplicationProperties &properties, QTextStream &stream, QProcess *process,
                    int timeoutMs);

// One examined text of each parser (a line, after the trimmed line before it).
void examineNmText(ApplicationProperties &properties, const QString &text);
// The symbol of an nm line and its type letter.
void examineNmSymbol(ApplicationProperties &properties, const QStringRef &name, QChar type);
void examineLddText(ApplicationProperties &properties, const QString &text);

} // namespace ProbeApplicationProperties
