#pragma once

#include "common/config/configmap.h"
#include "common/utils/escapedfieldstring.h"

#include <QString>
#include <QStringList>

class QTextStream;

// The text form of every configuration file:
//
//   file    := header LF { line LF }
//   header  := "Config File"            ("KIV Config File" is read, never written)
//   line    := blank | comment | "[" name "]" | key [ "=" value ]
//   comment := first non-blank character "#"
//
// Lines are trimmed; block names are lower-cased (the last character of a
// header line is dropped whatever it is); keys are split at the first "=" and
// lower-cased except in the blocks whose keys are names (keepsKeyCase); an
// empty value is absent (null); a line without "=" is its own key and value.
// A repeated block replaces the earlier one, a repeated key the earlier value.
// Lines before the first block are ignored.
//
// The writer puts "version" first and the rest in code-unit order, one
// "key = value" line per couple, and never writes a line break inside a name,
// key or value: such a couple could not be read back as it was and would
// smuggle other couples or blocks into the file, so it is refused (left out
// and listed to the caller), as is a key that would read back as something
// else (one holding "=", or beginning with "[" or "#").
namespace ConfigFile {

extern const QString header;
extern const QString legacyHeader;

// The header line with its line end removed, compared exactly.
bool isHeader(const QString &line);
// Trimmed line; null for a comment.
QString makeLine(const QString &line);
bool isBlockHeader(const QString &line);
QString readBlockHeader(const QString &line);
bool isKeyValue(const QString &line);
// Blocks whose keys keep their case.
bool keepsKeyCase(const QString &block);

// Reads and checks the first line.
bool readHeader(QTextStream &stream);
// Everything after the header.
ConfigMap readMapFromTextStream(QTextStream &stream);
// A whole file's text; false (and *map untouched) for a wrong header.
bool parse(const QString &text, ConfigMap *map);

// Why a couple cannot be written; empty when it can.
QString refusal(const QString &block, const QString &key, const QString &value);
// The whole file. Refused couples are left out and described in *refused.
void write(QTextStream &stream, const ConfigMap &map, QStringList *refused = nullptr);
QString toText(const ConfigMap &map, QStringList *refused = nullptr);

} // namespace ConfigFile
