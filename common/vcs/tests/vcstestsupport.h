#pragma once

// Shared by the version-control tests: a sandbox with its own HOME, real
// repositories made with fixed dates, and stand-in programs first on PATH
// for failures a real program cannot give on demand.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

#include "testing/envsetting.h"
#include "common/utils/suiteenv.h"

// Skips a test whose program is missing, naming the package; on CI (the
// variable CI set) the test fails instead.
#define VCS_REQUIRE(program, package)                                                              \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral(program)).isEmpty()) {                   \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL(program " is missing: install the package " package);                       \
            QSKIP(program " is missing: install the package " package);                           \
        }                                                                                          \
    } while (false)

namespace vcstest {

using EnvGuard = EnvSetting;

class Sandbox
{
public:
    Sandbox()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        const QByteArray home = QFile::encodeName(m_dir.path()) + "/home";
        const std::pair<const char *, QByteArray> variables[] = {
            {"HOME", home},
            {"HGPLAIN", "1"},
            {"HGUSER", "Tester <tester@example.com>"},
            {"GIT_AUTHOR_NAME", "Tester"},
            {"GIT_AUTHOR_EMAIL", "tester@example.com"},
            {"GIT_COMMITTER_NAME", "Tester"},
            {"GIT_COMMITTER_EMAIL", "tester@example.com"},
            {"GIT_CONFIG_NOSYSTEM", "1"},
        };
        for (const auto &variable : variables)
            m_environment.push_back(std::make_unique<EnvGuard>(variable.first, variable.second));
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
    }

    bool write(const QString &relative, const QByteArray &content) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && f.write(content) == content.size();
    }

    // Runs a program to its end in the directory; the extra variables are
    // NAME=value texts. Fills out with the standard output.
    bool run(const QString &program, const QStringList &arguments, const QString &directory,
             const QStringList &extraEnvironment = {}, QByteArray *out = nullptr) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &assignment : extraEnvironment) {
            const int eq = assignment.indexOf(QLatin1Char('='));
            env.insert(assignment.left(eq), assignment.mid(eq + 1));
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(directory);
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning() << program << arguments << "failed:" << process.readAllStandardError();
            return false;
        }
        if (out)
            *out = process.readAllStandardOutput();
        return true;
    }

    // A shell script that stands in for the program; first on PATH while
    // standInsOnPath() lives.
    bool standIn(const QString &program, const QByteArray &script) const
    {
        const QString file = path(QStringLiteral("bin/") + program);
        if (!write(QStringLiteral("bin/") + program, "#!/bin/sh\n" + script))
            return false;
        return QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray pathWithStandIns() const
    {
        return QFile::encodeName(path(QStringLiteral("bin"))) + ':' + m_originalPath;
    }

    // The lines a stand-in appended to the file, each one run's arguments.
    QStringList log(const QString &relative) const
    {
        QFile f(path(relative));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_originalPath = qgetenv("PATH");
    std::vector<std::unique_ptr<EnvGuard>> m_environment;
};

// Git with fixed author and committer dates.
inline QStringList gitDates(const QString &date)
{
    return {QStringLiteral("GIT_AUTHOR_DATE=") + date, QStringLiteral("GIT_COMMITTER_DATE=") + date};
}

// A git repository "repo" in the sandbox; commits take fixed dates.
class GitRepo
{
public:
    explicit GitRepo(const Sandbox &box)
        : m_box(box)
    {
    }
    bool init()
    {
        if (!m_box.run(QStringLiteral("git"),
                       {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("repo")},
                       m_box.path()))
            return false;
        m_path = QFileInfo(m_box.path(QStringLiteral("repo"))).canonicalFilePath();
        return !m_path.isEmpty();
    }
    QString path(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_path : m_path + QLatin1Char('/') + relative;
    }
    bool write(const QString &relative, const QByteArray &content) const
    {
        return m_box.write(QStringLiteral("repo/") + relative, content);
    }
    bool commitAll(const QString &message, const QString &date) const
    {
        return m_box.run(QStringLiteral("git"), {QStringLiteral("add"), QStringLiteral("-A")},
                         m_path)
            && m_box.run(QStringLiteral("git"),
                         {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                          message},
                         m_path, gitDates(date));
    }
    // The output of a git command in the repository.
    QString git(const QStringList &arguments) const
    {
        QByteArray out;
        m_box.run(QStringLiteral("git"), arguments, m_path, {}, &out);
        return QString::fromUtf8(out);
    }

private:
    const Sandbox &m_box;
    QString m_path;
};

} // namespace vcstest
