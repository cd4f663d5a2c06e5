#pragma once

#include "testing/ccompiler.h"
#include "testing/envsetting.h"
#include "common/config/kivconfig.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/run/morphablerun.h"
#include "common/run/mpiconfigurationwidget.h"
#include "common/run/templatedialog.h"
#include "common/config/tests/paradigmfixture.h"
#include "common/utils/suiteenv.h"
#include "testing/inprocessportal.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// The host of the tests: files, environment, program probes and the
// utilities object are the real ones of this process.
class LocalHost : public InProcessPortal
{
public:
    LocalHost()
    {
        initObjectsExcludingSessionLaunch();
        Portal::setRemote(this, false);
    }
    ~LocalHost() override
    {
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }

    // Where the suite is installed on this host; the real one when empty.
    QString installPath;
    QString kivPath() override
    {
        return installPath.isEmpty() ? InProcessPortal::kivPath() : installPath;
    }
};

// A host whose connection is gone.
class DisconnectedHost : public FakePortal
{
public:
    DisconnectedHost() { Portal::setRemote(this, false); }
    ~DisconnectedHost() override { Portal::setRemote(nullptr, false); }
    bool isConnected() const override { return false; }
};

// A configuration store whose MPI implementation is the given one, on the
// local host. The description is taken once from a host that answers it
// and kept by the store.
struct RunStore
{
    explicit RunStore(const MPIVersionInfo &info)
    {
        {
            ParadigmHost describer;
            describer.answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(info));
            config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system.config")),
                                                 dir.filePath(QStringLiteral("user.config")));
            config->setMPIName(info.getName());
            config->getMPIVersionInfo();
            config->setMPIEnabled(info.getName() != MPIVersionInfo::NO_MPI_NAME);
        }
        host = std::make_unique<LocalHost>();
    }

    QTemporaryDir dir;
    std::unique_ptr<KIVConfig> config;
    std::unique_ptr<LocalHost> host;
};

// The run dialog with its questions, messages and queue parameters dialog
// answered by the test.
class AnsweredRun : public MorphableRun
{
public:
    AnsweredRun()
        : MorphableRun(nullptr, nullptr)
    {
    }

    using KIVRun::appName;
    using KIVRun::arguments;
    using KIVRun::cudaDetailsWidget;
    using KIVRun::cudaMemCheckCheckBox;
    using KIVRun::cudaTrackAllocsCheckBox;
    using KIVRun::environmentDetailsWidget;
    using KIVRun::environmentVariables;
    using KIVRun::inputFile;
    using KIVRun::inputFileCheckBox;
    using KIVRun::intelXeDetailsWidget;
    using KIVRun::memoryDebuggingDetailsWidget;
    using KIVRun::mpiDetailsWidget;
    using KIVRun::mpiDetailsWidgetContents;
    using KIVRun::numOpenMPThreads;
    using KIVRun::openmpDetailsWidget;
    using KIVRun::queueSubmissionDetailsWidget;
    using KIVRun::rocmDetailsWidget;
    using KIVRun::runButton;
    using KIVRun::applicationDetailsWidget;
    using KIVRun::workingDirectory;
    using KIVRun::cancelButton;
    using KIVRun::noPluginsText;
    using KIVRun::pluginView;
    using KIVRun::pluginsDetailsWidget;
    using KIVRun::scrollArea;

    QStringList questions;
    QStringList messages;
    int answer = QMessageBox::No;
    bool acceptTemplate = false;
    int templateDialogs = 0;
    QString templateFocus;
    QMap<QString, QString> templateValues;

    void showMessage(const QString &message, const QString &) override { messages << message; }

protected:
    int askMessage(const QString &text) override
    {
        questions << text;
        return answer;
    }
    bool execTemplateDialog(TemplateDialog &dialog) override
    {
        ++templateDialogs;
        // The label in the focused field's row names the field.
        if (QWidget *focus = dialog.focusWidget()) {
            for (QGridLayout *grid : dialog.findChildren<QGridLayout *>()) {
                const int index = grid->indexOf(focus);
                if (index < 0)
                    continue;
                int row, column, rows, columns;
                grid->getItemPosition(index, &row, &column, &rows, &columns);
                if (QLayoutItem *item = grid->itemAtPosition(row, 0)) {
                    if (auto *label = qobject_cast<QLabel *>(item->widget()))
                        templateFocus = label->text();
                }
            }
        }
        if (acceptTemplate)
            dialog.setValues(templateValues);
        return acceptTemplate;
    }
};


// Programs built for the probe with the system's C compiler.
class Programs
{
public:
    QString dir() const { return mDir.path(); }
    QString path(const QString &name) const { return mDir.filePath(name); }

    // Compiles the C source into an executable of that name; empty, with
    // the compiler's words in error(), on failure.
    QString build(const QString &name, const QByteArray &source,
                  const QStringList &flags = QStringList())
    {
        return CCompiler::build(mDir.filePath(name), source,
                                QStringList {QStringLiteral("-O0")} << flags, &mError);
    }
    QString error() const { return mError; }

    QString write(const QString &name, const QByteArray &content, bool executable)
    {
        const QString out = mDir.filePath(name);
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        return out;
    }

    static QByteArray plainSource() { return "int main(void) { return 0; }\n"; }
    static QByteArray mpiSource()
    {
        return "int MPI_Init(int *c, char ***v) { (void)c; (void)v; return 0; }\n"
               "int main(int c, char **v) { return MPI_Init(&c, &v); }\n";
    }
    static QByteArray openmpSource()
    {
        return "#include <omp.h>\nint main(void) { return omp_get_max_threads() > 0 ? 0 : 1; }\n";
    }
    static QByteArray cudaSource()
    {
        return "int cudaLaunchKernel(void) { return 0; }\n"
               "int main(void) { return cudaLaunchKernel(); }\n";
    }
    static QByteArray cudaRocmSource()
    {
        return "int cudaLaunchKernel(void) { return 0; }\n"
               "int hipLaunchKernelGGL(void) { return 0; }\n"
               "int main(void) { return cudaLaunchKernel() + hipLaunchKernelGGL(); }\n";
    }

private:
    QTemporaryDir mDir;
    QString mError;
};
