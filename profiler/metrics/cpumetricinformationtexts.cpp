// The texts of the information commands of a CPU metric selection:
// "help", "list" and "avail" (the target CPU's events) and "template" (a
// template file that selects nothing until lines are uncommented).
#include "profiler/metrics/cpumetricselector.h"

#include <QTextStream>

namespace {

const QLatin1String kHashes("############################################");

// A long description as "## " lines of at most 100 characters, cut at the
// last blank that allows it.
void writeWrapped(QTextStream &out, QString text)
{
    // The limit counts the text without the "## " prefix, so a written line can have 103
    // characters.
    const int width = 100;
    while (text.size() > width) {
        // The search runs backwards from index 100, so a blank right after 100 characters still
        // counts and the piece keeps its full width. A rest with no blank that early is written
        // whole on one line, as words are not split.
        const int cut = text.lastIndexOf(QLatin1Char(' '), width);
        if (cut < 0)
            break;
        out << "## " << text.left(cut).trimmed() << '\n';
        // Trimming drops the blank at the cut, so the text gets shorter in each round and the loop
        // ends, even for a text that starts with a blank.
        text = text.mid(cut).trimmed();
        if (text.isEmpty())
            return;
    }
    out << "## " << text << '\n';
}

} // namespace

// The parser driver's command decides the text. List and Avail share one function and differ in
// the layout of the names; a command not named here gives a null string.
QString CpuMetricSelector::informationText(const QString &friendlyName, const QString &launcherName) const
{
    switch (m_driver->command()) {
    case zorvane::CpuMetricParserDriver::Help:
        return getHelpText(friendlyName, launcherName);
    case zorvane::CpuMetricParserDriver::List:
        return getAvailText(friendlyName, launcherName, AvailOnePerLine);
    case zorvane::CpuMetricParserDriver::Avail:
        return getAvailText(friendlyName, launcherName, AvailInColumns);
    case zorvane::CpuMetricParserDriver::Template:
        return getTemplateText(friendlyName, launcherName);
    default:
        return QString();
    }
}

// The text is fixed except for the launcher name in the usage lines. It does not depend on the
// target CPU, so it reads the same for an unrecognised one.
QString CpuMetricSelector::getHelpText(const QString &, const QString &launcherName) const
{
    QString text;
    QTextStream out(&text);
    out << "Use Linux perf to count one or more hardware performance events.\n"
           "\n"
           "Usage:\n"
           "\n"
        << "    " << launcherName << " --target-host=[id|host] --perf-metrics=\"event1;event2;event3...\" ...\n"
        << "\n"
           "First time setup:\n"
           "\n"
           "    Use the 'strix-probe' tool to examine an instance of hardware you\n"
           "    intend to run on and copy the _probe.json file it generates to the\n"
           "    appropriate Strix config directory. See --target-host=help for details.\n"
           "\n"
           "Target host CPU:\n"
           "\n"
           "    Thereafter use --target-host={id or hostname} to specify the target\n"
           "    system. --target-host can be omitted if there is exactly one probe file\n"
           "    installed or if the environment variable STRIX_TARGET_HOST is used\n"
           "    in its place.\n"
           "\n"
           "    --target-host=list will display all known probed systems. Combine with\n"
           "    --verbose to also list the full paths of the installed probe files.\n"
           "\n"
           "Perf metrics list:\n"
           "\n"
           "    The --perf-metrics argument takes a quoted list of perf event names\n"
           "    out of those available on the target host CPU.\n"
           "\n"
           "    --perf-metrics=avail shows all potential events for the target host CPU.\n"
           "    --perf-metrics=list does the same, but with one event per line.\n"
           "\n"
           "Template file:\n"
           "\n"
           "    As an alternative to fully specifying the event list on the the command\n"
           "    line you can pass in the name of a file containing the event list.\n"
           "\n"
           "    --perf-metrics=template will show an template file listing all\n"
           "    potential events for the target host CPU (including descriptions of\n"
           "    each event). Redirect this text to a file, uncomment the lines for the\n"
           "    events you wish to count and pass the name of that file back to the\n"
           "    --perf-metrics. Example usage:\n"
           "\n"
        << "        " << launcherName << " --target-host=myhost --perf-metrics=template > mytemplate.txt\n"
        << "        vim mytemplate.txt  # Uncomment selected lines\n"
        << "        " << launcherName << " --perf-metrics=mytemplate.txt mpirun -n 4 examples/wave_c\n"
        << "\n"
           "Advanced details:\n"
           "\n"
           "    This mechanism uses perf_event_open system call to monitor events.\n"
           "    By default this is configured to count events on all threads, but only\n"
           "    in user-space. All events will be pinned to the PMU - if too many events\n"
           "    are specified or if the events are incompatible profiling will be \n"
           "    aborted.\n"
           "\n"
           "    This default behaviour can be adjusted by placing one or more of the\n"
           "    following modifiers at the start of the event list:\n"
           "\n"
           "    [optional];         Do not abort profiling if the requested perf events\n"
           "                        cannot be simultaneously placed on the PMU.\n"
           "    [noinherit];        Restrict event counting to the main thread.\n"
           "    [noexclude=hv];     Include events on the hypervisor (requires PMU to\n"
           "                        support this).\n"
           "    [noexclude=idle];   Count software events when runing the idle task\n"
           "                        (ignored for hardware events).\n"
           "    [noexclude=kernel]; Include events in kernel space (may require\n"
           "                        additional permissions).\n";
    out.flush();
    return text;
}

// Names are listed under a heading per category, in the order the container iterates them. For an
// unrecognised CPU a note comes first, and the categories there are still follow.
QString CpuMetricSelector::getAvailText(const QString &, const QString &, AvailText form) const
{
    QString text;
    QTextStream out(&text);
    if (!m_cpuRecognised)
        out << "NB: " << getCpuIdNotRecognisedMessage() << '\n';
    bool first = true;
    for (auto it = m_categories.constBegin(); it != m_categories.constEnd(); ++it) {
        if (!first)
            out << '\n';
        first = false;
        out << "-------- " << it.key() << " --------\n";
        if (form == AvailOnePerLine) {
            for (const QString &name : it.value())
                out << name << '\n';
        } else {
            out << getTextInColumns(it.value(), 0);
        }
    }
    out.flush();
    return text;
}

// Writes a file that can be passed back to --perf-metrics. Prose starts with "##", while a line
// meant to be uncommented starts with a single "# ", so the two can be told apart. The
// [target=...] line is the only entry written without a comment sign, so it is active from the
// start.
QString CpuMetricSelector::getTemplateText(const QString &friendlyName, const QString &launcherName) const
{
    QString text;
    QTextStream out(&text);
    out << "## Perf metrics specification file for " << friendlyName << "\n"
        << "\n"
           "## The target platform the following metrics apply to:\n"
        << "[target='" << m_targetCpu << "']\n"
        << "\n";
    if (!m_cpuRecognised)
        out << "## NB: This CPU id is not recognised. Only the generalized metrics\n"
               "## known to Linux Perf will be listed.\n"
               "\n";
    out << "## Uncomment the lines for Linux perf events that should be recorded\n"
        << "## then pass the name of this file to " << friendlyName << " e.g.\n"
        << "##   " << launcherName << " --perf-metrics=my_events.txt ...\n"
        << "##\n"
           "## =========================================================\n"
           "\n"
           "\n"
        << kHashes << "\n"
        << "##   Configuration flags (advanced)\n"
        << kHashes << "\n"
        << "\n"
           "## Uncomment one or more of the following to modify how events are\n"
           "## collected.\n"
           "\n"
           "## Do not abort the program if the requested metrics cannot be\n"
           "## collected. Set this if you wish to continue profiling even if\n"
           "## the no CPU metric results will be returned.\n"
           "# [optional]\n"
           "\n"
           "## Disable multithreading support (new threads won't inherit\n"
           "## counter configurations). If specified events will only be\n"
           "## collected on the 'main' thread (in the case of MPI programs,\n"
           "## the thread that called MPI_thread_init).\n"
           "# [noinherit]\n"
           "\n"
           "## Disable pinning events on the PMU. If specified event counting\n"
           "## may be multiplexed. This is not recommended as it will interact\n"
           "## poorly with Strix's sampling strategy.\n"
           "# [nopinned]\n"
           "\n"
           "## Don't exclude kernel events that happen in kernel space.\n"
           "## This may require a more permissive perf_event_paranoid level.\n"
           "# [noexclude=kernel]\n"
           "\n"
           "## Don't exclude events that happen in the hypervisor.\n"
           "## This is mainly for PMUs that have built-in support for handling\n"
           "## this. Extra support is needed for handling hypervisor measurements\n"
           "## on most machines.\n"
           "# [noexclude=hv]\n"
           "\n"
           "## Don't exclude counting software events when the CPU is running the\n"
           "## idle task. Only relevant for software events.\n"
           "# [noexclude=idle]\n"
           "\n";
    for (auto it = m_categories.constBegin(); it != m_categories.constEnd(); ++it) {
        out << "\n" << kHashes << "\n##   " << it.key() << "\n" << kHashes << "\n";
        // Tells whether the last event written was a wrapped one, which leaves a blank line behind
        // it. It starts anew in each category, so a wrapped event right under the heading gets a
        // blank line before it.
        bool blockBefore = false;
        for (const QString &name : it.value()) {
            // The lookup uses the lower-case name, while the name is written with its own
            // capitals. For a name it does not find, value() gives a default entry and adds
            // nothing.
            const QString description = m_eventsByName.value(name.toLower()).getBriefDescription();
            // With tab stops of eight, "# ", 40 characters of name and a blank reach column 43,
            // the tab goes to 48 and "# " to 50, so 49 characters of description end at 99. A
            // description of 50 goes above its event instead. A name longer than 40 is not cut; it
            // pushes the description to the right.
            if (description.size() <= 49) {
                // The second # keeps the description a comment once the first one is removed to
                // select the event.
                out << "# " << name.leftJustified(40) << " \t# " << description << '\n';
                blockBefore = false;
                continue;
            }
            // Keeps one blank line on either side of a wrapped event: after a one-line event it is
            // written here, while after another wrapped event it is there already.
            if (!blockBefore)
                out << '\n';
            writeWrapped(out, description);
            out << "# " << name << "\n\n";
            blockBefore = true;
        }
    }
    out.flush();
    return text;
}

// Fills the table column by column, so that the names read downwards. With 5 texts, the longest of
// 10 characters, and a width of 40, columns are 16 wide, 2 fit, and 3 rows result: texts 0 and 3,
// then 1 and 4, then 2.
QString CpuMetricSelector::getTextInColumns(const QVector<QString> &texts, qint32 availableWidth) const
{
    int longest = 0;
    for (const QString &text : texts)
        longest = qMax(longest, text.size());
    // Leaves at least two blanks after the longest text and rounds up to a multiple of eight: 6
    // characters give 8, 7 give 16. The result is never 0, so it can divide the width.
    const int columnWidth = texts.isEmpty() ? 8 : (longest + 2 + 7) / 8 * 8;
    // A width that does not exceed one column, 0 included, gives one column, so the division below
    // has a divisor of at least 1.
    const int columns = columnWidth < availableWidth ? availableWidth / columnWidth : 1;
    // Rounded up, so the last rows may hold fewer texts; no texts give no rows and an empty
    // result.
    const int rows = (texts.size() + columns - 1) / columns;
    QString result;
    QTextStream out(&result);
    for (int row = 0; row < rows; ++row) {
        // Neighbours in a row lie as many places apart in the list as there are rows; the bound on
        // index leaves out the missing cells of a short row.
        for (int index = row; index < texts.size(); index += rows)
            out << texts.at(index).leftJustified(columnWidth);
        out << '\n';
    }
    out.flush();
    return result;
}
