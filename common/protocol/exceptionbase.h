#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;

// The error value of the whole program: a chain of numeric codes (the
// trace, innermost cause first, separated by ", ") with one message per
// code, where the errors were raised, which back-end role reported it and
// what a failed launch printed. Errors are thrown as pointers to heap
// objects; whoever catches one owns and deletes it.
class ExceptionBase
{
public:
    // ", ": the separator of the codes in a trace.
    static const QString traceSeparator;

    ExceptionBase();
    // A new error on top of a cause (which stays the caller's); file and
    // line, when given, are recorded as a location.
    ExceptionBase(int code, const QString &message, const ExceptionBase *cause = nullptr,
                  const char *file = nullptr, int line = 0);
    ExceptionBase(const QString &trace, const QStringList &messages);
    ExceptionBase(const ExceptionBase &) = default;
    ExceptionBase &operator=(const ExceptionBase &) = default;
    virtual ~ExceptionBase();

    // The trace of up to 13 codes: the first always, the rest up to the
    // first 0.
    static QString makeTrace(int c1, int c2 = 0, int c3 = 0, int c4 = 0, int c5 = 0, int c6 = 0,
                             int c7 = 0, int c8 = 0, int c9 = 0, int c10 = 0, int c11 = 0,
                             int c12 = 0, int c13 = 0);

    void addInfo(int code, const QString &message, const char *file = nullptr, int line = 0);
    // Strips the outermost level into `removed` (when given); false when
    // there is at most one level, which then stays.
    bool removeLastCause(ExceptionBase *removed);

    const QString &getTrace() const { return m_trace; }
    void setTrace(const QString &trace) { m_trace = trace; }
    // The code of the innermost cause.
    int getTraceAsNum() const;
    const QStringList &getMessages() const { return m_messages; }
    const QStringList &locations() const { return m_locations; }
    const QString &getRunCommandOutput() const { return m_runCommandOutput; }
    void setRunCommandOutput(const QString &output) { m_runCommandOutput = output; }
    const QString &getSource() const { return m_source; }
    void setSource(const QString &source) { m_source = source; }
    bool isFromKIVDebugger() const;
    bool isManualLaunch() const { return m_manualLaunch; }
    void setManualLaunch(bool manual) { m_manualLaunch = manual; }

protected:
    void setMessages(const QStringList &messages) { m_messages = messages; }
    void setLocations(const QStringList &locations) { m_locations = locations; }

private:
    friend QDataStream &operator<<(QDataStream &stream, const ExceptionBase &e);
    friend QDataStream &operator>>(QDataStream &stream, ExceptionBase &e);

    QString m_trace;
    QString m_runCommandOutput;
    QString m_source;
    QStringList m_messages;
    QStringList m_locations;
    bool m_manualLaunch = false;
};

// trace, launch output, source, messages, locations, manual launch.
QDataStream &operator<<(QDataStream &stream, const ExceptionBase &e);
QDataStream &operator>>(QDataStream &stream, ExceptionBase &e);

Q_DECLARE_METATYPE(ExceptionBase)
