#pragma once

#include <QString>

// Shell-like expansion of what users type into paths and commands, for the
// host this runs on: a leading ~ or ~user, and $NAME or ${NAME} references to
// the process environment.

// True when the text may need expansion: it holds "%" or "$", or begins with "~".
bool containsEnvVarOrTilde(const QString &text);
QString tildeExpansion(const QString &text);
// Tilde expansion, then variable expansion, then surrounding white space removed.
QString expandVars(const QString &text);
