#include "common/startup/app/confighookinstaller.h"

#include "common/config/confighooks.h"
#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfileslookups.h"
#include "common/projectfiles/proxystyle.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/threadhandoff.h"
#include "common/widgets/autodisplayfactor.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/morphable.h"
#include "gui-util/terminalutils.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/projectfilesqueries.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/timeglyphdata.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/session/profilersystem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {

QString currentStyleName()
{
    return QApplication::style()->objectName();
}

// The named style, under our proxy, becomes the application's.
bool applyStyle(const QString &name)
{
    QStyle *style = QStyleFactory::create(name);
    if (!style)
        return false;
    QApplication::setStyle(new ProxyStyle(style));

    // Some styles draw light tool-tip text on a base nearly as light; a
    // black base keeps such tips readable.
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const int text = palette.color(group, QPalette::ToolTipText).value();
        const int base = palette.color(group, QPalette::ToolTipBase).value();
        if (text > 128 && text - base < 64) {
            QBrush brush = palette.brush(group, QPalette::ToolTipBase);
            brush.setColor(Qt::black);
            palette.setBrush(group, QPalette::ToolTipBase, brush);
        }
    }
    QApplication::setPalette(palette);
    return true;
}

void showNote(const QString &title, const QString &text)
{
    OfflineBoxes::warningMsgNonBlock(QApplication::activeWindow(), title, text, QString());
}

// The profiling session's messages; none waits for its answer, so the
// session's entry actions go on at once.
void showWorkflowMessage(const LUMWorkflow::Message &message)
{
    QWidget *parent = MainWindow::getWindow();
    if (message.kind == LUMWorkflow::Message::Critical) {
        OfflineBoxes::criticalMsgNonBlock(parent, message.title, message.text, message.details);
        return;
    }
    auto *box = new QMessageBox(parent);
    box->setText(message.text);
    box->setInformativeText(message.informativeText);
    box->setDetailedText(message.details);
    box->setObjectName(QStringLiteral("LUMWorkflow:SamplesMsgBox"));
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setWindowModality(Qt::WindowModal);
    box->setModal(true);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(message.title);
    box->setAttribute(Qt::WA_DeleteOnClose);
    OfflineBoxes::answer(box, QMessageBox::Ok, 500);
    box->show();
}

} // namespace

void installConfigHooks()
{
    ConfigHooks::setThreadsHiddenAccess(
        {&Morphable::getThreadsHidden, &Morphable::setThreadsHidden});
    ConfigHooks::setCodeFonts({&isUsableCodeFont, &findGoodFontFamily});
    // The glyph data asks the profiler settings which glyphs are too small
    // to show; the store is made after this, so it is looked up each time.
    TimeGlyphData::setInsignificantNodeThresholdSource([] {
        const KIVConfig *config = KIVConfig::getInstance();
        const LUMConfig *profiler = config ? config->getLUMConfig() : nullptr;
        return profiler ? profiler->getInsignificantNodeThreshold() : 0.0;
    });
    // The regions are coloured from the editor's colour scheme, read from
    // the store whenever the colours are reset.
    RegionsCategorisationPolicy::setColourSchemeSource([] {
        const KIVConfig *config = KIVConfig::getInstance();
        const EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
        return editor ? *editor->getColorScheme() : TextEditor::ColorScheme();
    });
    // The profiler's call trees and source lines ask the session's project
    // files index, which lives above them, through these: its answers are
    // taken on the GUI thread and then asked on the workers that build the
    // trees, while the index goes on changing.
    ProjectFilesQueries::setSource([](ProjectFilesIndex *index) {
        const auto lookups = std::make_shared<const ProjectFilesLookups>(index->lookups());
        return ProjectFilesQueries(
            [lookups](const QString &path) { return lookups->localPath(path); },
            [lookups](const QString &path) { return lookups->isInternalFile(path); });
    });
    ExternalCodeSettings::setSource([] {
        ExternalCodeSettings settings;
        const KIVConfig *config = KIVConfig::getInstance();
        if (const LUMConfig *profiler = config ? config->getLUMConfig() : nullptr) {
            settings.includeExternalInPsv = profiler->getIncludeExternalInPSV();
            settings.treatNoDebugAsExternal = profiler->getTreatNoDebugAsExternal();
        }
        return settings;
    });
    // The metric series scale their units as the metric graphs do.
    MetricModel::setUnitsChooser(&AutoDisplayFactor::getUnitsAndDisplayFactor);
    // Styles and boxes exist only with a widget application.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    ConfigHooks::setStyles({&currentStyleName, &applyStyle});
    ConfigHooks::setNote(&showNote);
    LUMWorkflow::setMessageHook(&showWorkflowMessage);
    // A profile's warnings (a file it cannot write, a tree it cannot build)
    // come up over the window the user works in. A profile may warn from a
    // worker or in the middle of a parse: the box waits for the GUI thread
    // and runs no event loop of its own.
    ProfilerData::setWarningHook([](const QString &text) {
        ThreadHandOff::invokeMethod(qApp, [text] {
            const ZorvaneTool *tool = ZorvaneTool::currentTool();
            OfflineBoxes::warningMsgNonBlock(QApplication::activeWindow(),
                                             tool ? tool->getFriendlyName() : QString(), text,
                                             QString());
        });
    });
    // The sampler driver's notices (a matrix it will not collect, MPI calls
    // on other threads) come up over the main window without blocking.
    ProfilerSystem::setNoticeHook([](ProfilerSystem::Notice notice, const QString &text) {
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        const QString title = tool ? tool->getFriendlyName() : QString();
        QWidget *window = MainWindow::getWindow();
        if (notice == ProfilerSystem::Notice::Warning)
            OfflineBoxes::warningMsgNonBlock(window, title, text, QString());
        else
            OfflineBoxes::infoMsgNonBlock(window, title, text, QString());
    });
}
