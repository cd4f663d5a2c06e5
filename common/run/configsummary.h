#pragma once

#include "common/run/runcontroller.h"

#include <QList>
#include <QPair>
#include <QString>

class ArgParser;
class KIVConfig;
class QXmlStreamReader;
class QXmlStreamWriter;
class ZorvaneTool;

// The launch configuration as labelled lines, for the summary printed or
// stored with a run. A label starting with "* " details the line above it.
// This base lists what both tools share; each tool's summary derives from it
// and adds its own lines. Nothing is copied: the configuration is read each
// time a listing is made, so a summary must not outlive the configuration,
// parser and tool it was made with.
class ConfigSummary
{
public:
    using Line = QPair<QString, QString>;
    using Listing = QList<Line>;

    // Aligned pads every label to the longest label of the listing; the
    // values are LabelledListing::Format's, which renders the text.
    enum ListingFormat { Aligned = 0, Unaligned = 1 };

    // alwaysVerbose lists the verbose lines even without the parser's
    // verbose option. The controller may be null.
    ConfigSummary(KIVConfig &config, const ArgParser &parser, const ZorvaneTool &tool,
                  const RunController *logic, bool alwaysVerbose);
    virtual ~ConfigSummary();

    ConfigSummary(const ConfigSummary &) = delete;
    ConfigSummary &operator=(const ConfigSummary &) = delete;

    virtual Listing toListing() const;
    // The program and its arguments, or the launcher command line in Brisk
    // Launch mode.
    virtual QString getCommandLine() const;
    // The listing as aligned text, texts never shortened.
    QString toString() const;

    static void appendLine(Listing &listing, const QString &label, const QString &text);
    // Not translated: the summary is read back by programs too.
    static QString boolToString(bool value);

    // One "label: text" line per text line; a text line longer than
    // maxLength is cut and ends in " ...". Every line ends in "\n".
    static QString listingToString(const Listing &listing);
    static QString listingToString(const Listing &listing, int maxLength, ListingFormat format);
    // One "item" element (depth, label, text) per line, into the element the
    // writer has open.
    static void listingToXml(QXmlStreamWriter &writer, const Listing &listing);
    // Reads the "item" elements of the element the reader stands on up to
    // its end, appending their lines. False, with the reason in error (may
    // be null), at a wrong element, a bad depth, or a document that is
    // broken or ends first; the lines read before stay appended.
    static bool listingFromXml(QXmlStreamReader &reader, Listing &listing, QString *error);

    void appendTargetLine(Listing &listing) const;
    void appendMpiLines(Listing &listing) const;
    void appendInputFileLine(Listing &listing) const;
    void appendWorkingDirectoryLine(Listing &listing) const;
    void appendOpenMPLine(Listing &listing) const;
    void appendQueueEnabledLine(Listing &listing) const;
    void appendSystemConfigFileLine(Listing &listing) const;

protected:
    KIVConfig &config() const { return m_config; }
    const ArgParser &parser() const { return m_parser; }
    const ZorvaneTool &tool() const { return m_tool; }
    const RunController *logic() const { return m_logic.data(); }
    bool isVerbose() const { return m_verbose; }

private:
    // The configuration's getters that compute (processes, MPI description)
    // are not const; the summary only reads.
    KIVConfig &m_config;
    const ArgParser &m_parser;
    const ZorvaneTool &m_tool;
    RunControllerPointer<const RunController> m_logic;
    bool m_verbose;
};
