/*
 * Holds the explanatory help texts for metrics, keyed by metric id, and combines them with a
 * metric's own description on request. The one shared instance fills its table in the constructor,
 * where each group of metrics registers its texts through add. Afterwards snippetForMetric only
 * reads the table, and callers such as the activity row's tooltip put the result into rich text.
 * Each entry either replaces the description or is appended to it, and that choice is kept in a
 * separate set of ids.
 */
#include "profiler/timelines/graphs/metricviewuserguidesnippets.h"

#include "common/utils/htmlutil.h"

// The first call builds the whole table, and with it every tr() lookup. A translator must
// therefore be installed before that call: the finished strings are stored, so a later change of
// language does not reach them. The pointer belongs to the function and must not be deleted by the
// caller.
MetricViewUserguideSnippets *MetricViewUserguideSnippets::instance()
{
    // A function-local static: safe against concurrent first calls, deleted at exit.
    static MetricViewUserguideSnippets snippets;
    return &snippets;
}

// Every group is registered whatever hardware or metrics a profile has; entries for absent metrics
// are simply not looked up. The ids are distinct across the groups, so the order of these calls
// has no effect. If two groups shared an id, the later text would replace the earlier one, so
// check the other groups before adding an id.
MetricViewUserguideSnippets::MetricViewUserguideSnippets()
{
    addRaplMetrics();
    addSimpleNvidiaMetrics();
    addCpuTimeMetrics();
    addPerfMetrics();
    addBigGlyphMetrics();
    addCpuInstructionMetrics();
    addRocmMetrics();
    addCrayEnergyMetrics();
    addLustreMetrics();
    addMemoryMetrics();
    addIoMetrics();
    addMpiMetrics();
    addNvidiaMemoryTransferMetrics();
    addNcclMetrics();
}

// Chooses between the stored text and the caller's description. For "rss" the stored text is
// returned and the description dropped. For "mpi_sent" with the description "Bytes sent", the
// result is "Bytes sent", two line breaks and the stored text.
QString MetricViewUserguideSnippets::snippetForMetric(const QString &metricId,
                                                      const QString &description) const
{
    // An unknown id yields a default-constructed, empty string, so a missing entry and an entry
    // with an empty text take the same path and fall back to the description. The match is exact,
    // including case and any dotted prefix.
    const QString text = mSnippets.value(metricId);
    if (text.isEmpty())
        return description;
    // The test for an empty description keeps the result from starting with two stray line breaks
    // when the caller has nothing to put before the text.
    if (!description.isEmpty() && mAppended.contains(metricId))
        return description + HtmlUtil::BR + HtmlUtil::BR + text;
    return text;
}

// Registers one text, which must be valid rich text, since it is joined to other markup without
// being escaped: a literal less-than sign or ampersand has to be written as an entity.
void MetricViewUserguideSnippets::add(const QString &metricId, Type type, const QString &text)
{
    mSnippets.insert(metricId, text);
    // Only appended ids are recorded; an id that is not in the set counts as replacing. Nothing
    // removes an id from the set, so adding the same id again with REPLACE_DESCRIPTION would
    // change its text but leave it appending. Register each id once.
    if (type == APPEND_TO_DESCRIPTION)
        mAppended.insert(metricId);
}

// Shares its subject with "cpu_power" in addCrayEnergyMetrics, but names a different sensor as the
// source. The two ids stay separate so that each tooltip tells the user where the reading comes
// from.
void MetricViewUserguideSnippets::addRaplMetrics()
{
    add(QStringLiteral("rapl_power"), REPLACE_DESCRIPTION,
        tr("The cumulative power consumption of all CPUs on the node, as measured by the Intel "
           "on-board sensor (Intel RAPL)."));
}

// These texts replace the description, so each has to stand alone, with its unit and the way
// several cards are combined. The usage text gives a mean across the cards of a node, whereas the
// power text gives their total: two cards at 50% and 100% read as 75%, but two cards at 200 W each
// read as 400 W.
void MetricViewUserguideSnippets::addSimpleNvidiaMetrics()
{
    add(QStringLiteral("nvidia_gpu_usage"), REPLACE_DESCRIPTION,
        tr("The percentage of time that the GPU card was in use, that is, one or more kernels "
           "were executing on it. If there are multiple cards in a node, this is the mean "
           "across all of them. This metric is adversely affected when CUDA kernel analysis "
           "mode is enabled."));
    add(QStringLiteral("nvidia_memory_used_percent"), REPLACE_DESCRIPTION,
        tr("The memory allocated from the GPU frame buffer memory as a percentage of the total "
           "available GPU frame buffer memory."));
    add(QStringLiteral("nvidia_power"), REPLACE_DESCRIPTION,
        tr("The cumulative power consumption of all GPUs on the node, as measured by the NVIDIA "
           "on-board sensor."));
}

// The texts refer to each other's rows by their titles in bold, so a renamed title has to be
// changed here as well. The percent signs are literal: no arg() call is made on these strings, and
// adding one would make a percent sign followed by a digit a placeholder.
void MetricViewUserguideSnippets::addCpuTimeMetrics()
{
    add(QStringLiteral("cpu_time_percentage"), REPLACE_DESCRIPTION,
        tr("The percentage of time that each thread was able to spend on a core. Together with "
           "<b>Involuntary context switches</b> this is the key sign of oversubscription or of "
           "interference from system daemons. If it stays below 100%, check the number of cores "
           "used and the CPU affinity settings; if it shows regular spikes, show the graph to "
           "your system administrator."));
    add(QStringLiteral("user_time_percentage"), REPLACE_DESCRIPTION,
        tr("The percentage of time spent executing instructions in user mode. This should be "
           "close to 100%; lower values or spikes mean that the program is waiting for system "
           "calls to return."));
    add(QStringLiteral("system_time_percentage"), REPLACE_DESCRIPTION,
        tr("The percentage of time spent executing instructions inside system calls to the "
           "kernel. This should be very low for most HPC runs; if it is high, show the graph to "
           "your system administrator."));
    add(QStringLiteral("voluntary_context_switches"), REPLACE_DESCRIPTION,
        tr("The number of times per second that a thread voluntarily slept, for example while "
           "waiting for an I/O call to complete. This is normally very low for HPC code."));
    add(QStringLiteral("involuntary_context_switches"), REPLACE_DESCRIPTION,
        tr("The number of times per second that a computing thread was switched out for "
           "another one, caused by oversubscribed cores or by system daemons. If this is high, "
           "check the number of cores used and the CPU affinity settings, and show regular "
           "spikes to your system administrator."));
    // The base is physical cores, so values above 100 are normal with hyperthreading: 96 runnable
    // threads on 64 physical cores read as 150%.
    add(QStringLiteral("loadavg"), REPLACE_DESCRIPTION,
        tr("The number of active (running or runnable) threads as a percentage of the physical "
           "cores of the node. Above 100% means hyperthreading, oversubscription or system "
           "daemons; consistently below 100% may mean that the CPU resources are not fully "
           "used."));
}

// These ids carry a full dotted prefix, and one of them ends in mixed case. Both must be spelled
// exactly as the metric reports them, because a shortened or lower-case form finds no entry and
// the tooltip silently falls back to the description.
void MetricViewUserguideSnippets::addPerfMetrics()
{
    // A ratio and not a percentage: 500 cycles for 1000 instructions give 0.5, which is better
    // than 1.
    add(QStringLiteral("com.zorvane.metrics.perf.cycles_per_instruction"), REPLACE_DESCRIPTION,
        tr("The number of CPU cycles per instruction; lower is better. With instruction-level "
           "parallelism it can fall below one. See also <b>L2 data cache miss ratio</b>, "
           "<b>Stalled backend cycles</b> and <b>Stalled frontend cycles</b>."));
    // Counted per thousand instructions and not per cache access: 5000 misses in 1,000,000 retired
    // instructions give 5.
    add(QStringLiteral("com.zorvane.metrics.perf.l2_data_cache_miss_ratio"), REPLACE_DESCRIPTION,
        tr("The number of L2 data cache misses per thousand retired instructions; lower is "
           "better. Loops with poor cache use or poor access patterns can often be improved."));
    add(QStringLiteral("com.zorvane.metrics.perf.aarch64CpuBranchMissesPercentage"),
        REPLACE_DESCRIPTION,
        tr("The rate of speculatively-executed instructions that do not retire due to incorrect "
           "prediction."));
    // The markup here uses whole paragraphs, unlike the single run of text in most entries. It
    // replaces the description, so no line breaks are put in front of the first paragraph.
    add(QStringLiteral("com.zorvane.metrics.perf.stalled_cycles_backend_percentage"),
        REPLACE_DESCRIPTION,
        tr("<p>The percentage of cycles in which no operation was issued because of the "
           "backend: the execution units, data cache misses, data TLB walks or pressure on the "
           "arithmetic units. Lower is better; see also <b>L2D cache miss ratio</b>.</p>"
           "<p>See <i>Arm Neoverse V1 Core Performance Analysis Methodology</i>.</p>"));
    add(QStringLiteral("com.zorvane.metrics.perf.stalled_cycles_frontend_percentage"),
        REPLACE_DESCRIPTION,
        tr("<p>The percentage of cycles in which no operation was issued because of the "
           "frontend, that is, fetch starvation through branch prediction, instruction cache "
           "misses or instruction TLB walks. Lower is better.</p>"
           "<p>See <i>Arm Neoverse V1 Core Performance Analysis Methodology</i>.</p>"));
}

// The ids repeat the METRIC_BIGGLYPH constants of metricviewtablemodel.h as literals, so a change
// to one of those constants must be made here too or the row loses its help text.
// MetricViewTimeGlyph::tooltip looks these up with an empty description, so for the activity rows
// the text here is all the explanation that the tooltip shows. An id without an entry, such as
// "bigglyph_alignment_points", gets the caller's description back.
void MetricViewUserguideSnippets::addBigGlyphMetrics()
{
    add(QStringLiteral("bigglyph_core_usage"), REPLACE_DESCRIPTION,
        tr("The activity across all cores by state: MPI, main thread compute, parallel compute, "
           "I/O, waiting for an accelerator and so on. The number of logical cores meant for "
           "each process is set in the \"Processes and Cores\" dialog; red marks more active "
           "cores than that number."));
    add(QStringLiteral("bigglyph_main_thread"), REPLACE_DESCRIPTION,
        tr("The activity on the main thread, as the proportion of processes in each state: "
           "MPI, main thread compute, parallel compute, I/O, waiting for an accelerator and so "
           "on."));
    add(QStringLiteral("bigglyph_cuda_kernel_activity"), REPLACE_DESCRIPTION,
        tr("When GPU kernels are activate. When run in Kernel Analysis mode this shows the "
           "breakdown of sampled warp stall reasons for each kernel."));
    add(QStringLiteral("bigglyph_regions"), REPLACE_DESCRIPTION,
        tr("Breakdown of the main thread activity by instrumented code region. Use the "
           "<b>Regions</b> tab to select which instrumented regions are displayed here."));
}

// The classes overlap, so their percentages are not meant to add up to 100. The floating-point
// figure includes vectorised instructions: with 40% in "instr_fp" and 30% in "instr_vector_fp",
// about 10% is left for scalar floating-point work.
void MetricViewUserguideSnippets::addCpuInstructionMetrics()
{
    add(QStringLiteral("instr_fp"), REPLACE_DESCRIPTION,
        tr("The percentage of time each rank spends in floating-point instructions, vectorised "
           "and standard x86 ones included. High values mark CPU-bound code that is likely "
           "working as expected."));
    add(QStringLiteral("instr_int"), REPLACE_DESCRIPTION,
        tr("The percentage of time each rank spends in integer instructions. High values mark "
           "CPU-bound code that is likely working as expected."));
    add(QStringLiteral("instr_mem"), REPLACE_DESCRIPTION,
        tr("The percentage of time each rank spends in memory access instructions (move, load, "
           "store and vectorised memory access; these may overlap the other classes). High "
           "values may mean inefficient code; 98% and above almost always mean cache problems "
           "such as loop order, false sharing or cache line collisions."));
    add(QStringLiteral("instr_vector_fp"), REPLACE_DESCRIPTION,
        tr("The percentage of time each rank spends in vectorised floating-point instructions, "
           "where optimised floating-point HPC code should spend most of its time. Use it to "
           "check that the compiler vectorises the hotspots."));
    add(QStringLiteral("instr_vector_int"), REPLACE_DESCRIPTION,
        tr("The percentage of time each rank spends in vectorised integer instructions. Use it "
           "to check that the compiler vectorises the hotspots."));
    add(QStringLiteral("instr_branch"), REPLACE_DESCRIPTION,
        tr("The percentage of time each rank spends in test and branch instructions "
           "(<tt>test</tt>, <tt>cmp</tt>, <tt>je</tt>), which optimised HPC code should keep "
           "low. Typical hotspots are MPI calls polling for a complete message."));
}

// The counterparts of the NVIDIA texts under other ids, and not interchangeable with them:
// "rocm.gpu_power" is described as an average on each node, whereas "nvidia_power" is a total over
// all GPUs. The note about kernel analysis mode is also absent here, as it concerns CUDA.
void MetricViewUserguideSnippets::addRocmMetrics()
{
    add(QStringLiteral("rocm.gpu_utilization"), REPLACE_DESCRIPTION,
        tr("The percentage of time that the GPU card was in use, that is, one or more kernels "
           "were executing on it. If there are multiple cards in a node, this is the mean "
           "across all of them."));
    add(QStringLiteral("rocm.gpu_memory_used_percent"), REPLACE_DESCRIPTION,
        tr("The memory allocated from the GPU Video RAM (VRAM) as a percentage of the total "
           "available GPU memory VRAM."));
    add(QStringLiteral("rocm.memory_utilization"), REPLACE_DESCRIPTION,
        tr("The percentage of time that the GPU memory was in use. If there are multiple cards "
           "in a node, this is the mean across all of them."));
    add(QStringLiteral("rocm.gpu_power"), REPLACE_DESCRIPTION,
        tr("The average GPU power consumption on each node, as measured by the "
           "<tt>rocm_smi</tt> utility. This metric is available if the Accelerator metrics are "
           "present."));
}

// "system_power" covers the whole node and "cpu_power" only its CPUs, so the second is a part of
// the first and the two should not be summed.
void MetricViewUserguideSnippets::addCrayEnergyMetrics()
{
    add(QStringLiteral("system_power"), REPLACE_DESCRIPTION,
        tr("The power consumption of the node as measured by the Cray metrics."));
    add(QStringLiteral("cpu_power"), REPLACE_DESCRIPTION,
        tr("The cumulative power consumption of all CPUs on the node, as measured by the Cray "
           "Power Monitoring metrics (Cray PM)."));
}

void MetricViewUserguideSnippets::addLustreMetrics()
{
    add(QStringLiteral("lustre_bytes_read"), REPLACE_DESCRIPTION,
        tr("The number of bytes read per second from Lustre."));
    add(QStringLiteral("lustre_bytes_written"), REPLACE_DESCRIPTION,
        tr("The number of bytes written per second to Lustre."));
    // Opens are among the operations listed here and also have an entry of their own below, so the
    // two rates overlap: 10 opens and 5 renames per second make 15 metadata operations.
    add(QStringLiteral("lustre_metadata_operations"), REPLACE_DESCRIPTION,
        tr("The number of metadata operations per second on a Lustre filesystem: "
           "<tt>open</tt>, <tt>close</tt>, <tt>create</tt>, <tt>readdir</tt>, "
           "<tt>rename</tt> and <tt>unlink</tt>."));
    add(QStringLiteral("lustre_opens"), REPLACE_DESCRIPTION,
        tr("The number of file open operations per second on a Lustre filesystem."));
}

// The two entries differ in scope: the first counts the profiled processes alone, the second
// everything on the node. Keep that distinction in the wording, since a small value of the first
// can go with a nearly full node.
void MetricViewUserguideSnippets::addMemoryMetrics()
{
    add(QStringLiteral("rss"), REPLACE_DESCRIPTION,
        tr("The memory in use by the profiled processes. Only pages resident in RAM are "
           "counted, so usage ramps up as arrays are initialised."));
    add(QStringLiteral("node_mem_percent"), REPLACE_DESCRIPTION,
        tr("The memory in use on the node by all processes, the system and unprofiled ranks "
           "included. Far below 100% suggests running fewer processes or a larger problem; "
           "near 100% means that physical memory is exhausted."));
}

// Three measures of the same activity are kept apart: the application's transfers, what reaches
// storage, and the number of calls. Reading a file again from the page cache raises "rchar_rate"
// but not "bytes_read".
void MetricViewUserguideSnippets::addIoMetrics()
{
    add(QStringLiteral("rchar_rate"), REPLACE_DESCRIPTION,
        tr("The total I/O read rate of the application. This might be greater than <b>Disk "
           "read transfer</b> if data is read from the cache instead of the storage layer."));
    add(QStringLiteral("wchar_rate"), REPLACE_DESCRIPTION,
        tr("The total I/O write rate of the application. This may be greater than <b>Disk "
           "write transfer</b> if data is written to the cache instead of the storage layer."));
    add(QStringLiteral("bytes_read"), REPLACE_DESCRIPTION,
        tr("The rate at which the application reads data from disk, in bytes per second. This "
           "includes network filesystems such as NFS; local I/O may be hidden by page "
           "caching."));
    add(QStringLiteral("bytes_written"), REPLACE_DESCRIPTION,
        tr("The rate at which the application writes data to disk, in bytes per second. This "
           "includes data written to network filesystems."));
    // A thousand reads of one byte weigh the same here as a thousand reads of a megabyte, which is
    // why the text warns that it is not an amount of data.
    add(QStringLiteral("syscr"), REPLACE_DESCRIPTION,
        tr("The rate at which the application invokes the <tt>read</tt> system call. Measured "
           "in calls per second, not the amount of data transferred."));
    add(QStringLiteral("syscw"), REPLACE_DESCRIPTION,
        tr("The rate at which the application invokes the <tt>write</tt> system call. Measured "
           "in calls per second, not the amount of data transferred."));
}

// The first text explains its metric in full and replaces the description. The others are advice
// on reading the graph and do not say what the metric measures, so they are appended; registered
// as replacing, they would leave the user without a definition.
void MetricViewUserguideSnippets::addMpiMetrics()
{
    add(QStringLiteral("mpi_call_time"), REPLACE_DESCRIPTION,
        tr("The time spent in an MPI call so far. Processes waiting at a barrier ramp up until "
           "they escape; large areas are wasted time, and the process with no time in calls is "
           "likely the last to arrive."));
    // Built once and shared by both directions, so its wording has to fit sending as well as
    // receiving.
    const QString transferRate =
        tr("This is not the network transmission speed, which is not available: an MPI call "
           "that sends or receives a lot of data and completes almost at once shows an "
           "unusually high instantaneous rate.");
    add(QStringLiteral("mpi_sent"), APPEND_TO_DESCRIPTION, transferRate);
    add(QStringLiteral("mpi_recv"), APPEND_TO_DESCRIPTION, transferRate);
    const QString lateSender =
        tr("A long shallow period followed by a sudden spike is typical of a late sender: most "
           "processes wait in one MPI call while one computes, and the calls all complete at "
           "once when it arrives.");
    add(QStringLiteral("mpi_calls"), APPEND_TO_DESCRIPTION, lateSender);
    add(QStringLiteral("mpi_p2p"), APPEND_TO_DESCRIPTION, lateSender);
    add(QStringLiteral("mpi_collect"), APPEND_TO_DESCRIPTION, lateSender);
    // Kept apart from transferRate because it speaks of receiving only. The two strings are also
    // separate entries for translators, so an edit to one does not carry over to the other.
    const QString receiveRate =
        tr("This is not the network transmission speed, which is not available: an MPI call "
           "that receives a lot of data and completes almost at once shows an unusually high "
           "instantaneous rate.");
    add(QStringLiteral("mpi_p2p_bytes"), APPEND_TO_DESCRIPTION, receiveRate);
    add(QStringLiteral("mpi_collect_bytes"), APPEND_TO_DESCRIPTION, receiveRate);
}

// The shared text is only a caveat about accuracy, so it is appended to whatever description each
// transfer metric brings. If the description is empty, the note appears alone.
void MetricViewUserguideSnippets::addNvidiaMemoryTransferMetrics()
{
    const QString approximation =
        tr("Note: if a very large number of memory transfer events occur in the program, the "
           "time spent in memory transfers metric might only provide an approximation.");
    // QStringLiteral accepts only a literal, so ids taken from a loop variable are converted at
    // run time. fromLatin1 reads one character per byte, so keep the ids to plain ASCII. Another
    // transfer direction needs just one more string in this list.
    for (const char *id : {"gpu_unknown_transfer_time_percentage",
                           "gpu_htod_transfer_time_percentage",
                           "gpu_dtoh_transfer_time_percentage",
                           "gpu_dtod_transfer_time_percentage",
                           "gpu_htoh_transfer_time_percentage",
                           "gpu_ptop_transfer_time_percentage",
                           "gpu_offdevice_transfer_time_percentage"})
        add(QString::fromLatin1(id), APPEND_TO_DESCRIPTION, approximation);
}

// These texts replace the description even where they are shared, because each is a complete
// definition. The entries come as totals and as separate point-to-point and collective figures, so
// a total must not be added to its parts.
void MetricViewUserguideSnippets::addNcclMetrics()
{
    add(QStringLiteral("nccl_op_duration"), REPLACE_DESCRIPTION,
        tr("The time spent in a NCCL op so far, which is measured by the total sample duration "
           "in which the corresponding GPU kernel is active."));
    // One text serves both the sent and the received metric and names neither direction, so only
    // the row's title tells them apart. The transfer entries further down differ in that they
    // combine both directions.
    const QString bytesPerSecond = tr("The number of bytes that NCCL ops operate on per second.");
    add(QStringLiteral("nccl_sent"), REPLACE_DESCRIPTION, bytesPerSecond);
    add(QStringLiteral("nccl_recv"), REPLACE_DESCRIPTION, bytesPerSecond);
    add(QStringLiteral("nccl_ops"), REPLACE_DESCRIPTION,
        tr("The number of NCCL point-to-point and collective ops per second."));
    add(QStringLiteral("nccl_p2p_ops"), REPLACE_DESCRIPTION,
        tr("The number of NCCL point-to-point ops per second."));
    add(QStringLiteral("nccl_coll_ops"), REPLACE_DESCRIPTION,
        tr("The number of NCCL collective ops per second."));
    add(QStringLiteral("nccl_p2p_xfer"), REPLACE_DESCRIPTION,
        tr("The number of bytes that point-to-point NCCL ops operate on per second, combining "
           "the send and receive transfers."));
    add(QStringLiteral("nccl_coll_xfer"), REPLACE_DESCRIPTION,
        tr("The number of bytes that collective NCCL ops operate on per second, combining the "
           "send and receive transfers."));
    // As in "nccl_op_duration", the time is that spent so far, so the graph rises while an
    // operation lasts and a high value marks a long one, not a large number of them.
    add(QStringLiteral("nccl_collective_op_duration"), REPLACE_DESCRIPTION,
        tr("The time spent in collective NCCL op so far."));
    add(QStringLiteral("nccl_p2p_op_duration"), REPLACE_DESCRIPTION,
        tr("The time spent in point-to-point NCCL op so far."));
}
