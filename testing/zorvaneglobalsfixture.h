#pragma once

#include "common/utils/zorvaneglobals.h"

#include <QString>
#include <QTemporaryDir>

// Fills the process-wide ZorvaneGlobals the way the start-up code does, over
// a fresh installation tree (bin, lib, libexec, icons, lum/metrics) and an
// empty local configuration directory in a temporary directory. The values
// the globals had before come back when the fixture goes.
class ZorvaneGlobalsFixture
{
public:
    ZorvaneGlobalsFixture();
    ~ZorvaneGlobalsFixture();

    ZorvaneGlobalsFixture(const ZorvaneGlobalsFixture &) = delete;
    ZorvaneGlobalsFixture &operator=(const ZorvaneGlobalsFixture &) = delete;

    // False when the temporary tree could not be made.
    bool isValid() const { return m_valid; }
    // The root of the installation tree.
    QString installPath() const;
    // The local configuration directory (it exists and is empty).
    QString localConfigDir() const;
    // The directory that holds both, for files of a test's own.
    QString scratchPath() const { return m_dir.path(); }

    ZorvaneGlobals *globals() const;

private:
    QTemporaryDir m_dir;
    ZorvaneGlobals m_saved;
    bool m_valid = false;
};
