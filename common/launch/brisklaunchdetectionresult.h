#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;

// The launch system's answer whether a command line is a Brisk Launch
// command line (an MPI launcher command with the tool in front of it).
class BriskLaunchDetectionResult
{
public:
    // Sent as a number: only grows at the end.
    enum ReturnCode : qint32 {
        // Detection failed; the message says why.
        Failure = 0,
        // Not a Brisk Launch command line: parsed as an ordinary one.
        CompatibilityLaunch = 1,
        // An MPI launcher command that the session wraps.
        BriskLaunchDetected = 2,
    };

    BriskLaunchDetectionResult() = default;
    BriskLaunchDetectionResult(ReturnCode code, const QString &message)
        : code(code)
        , message(message)
    {
    }

    BriskLaunchDetectionResult &withCode(ReturnCode newCode)
    {
        code = newCode;
        return *this;
    }

    bool operator==(const BriskLaunchDetectionResult &other) const
    {
        return code == other.code && message == other.message;
    }

    ReturnCode code = Failure;
    QString message;
};

// code (qint32), message.
QDataStream &operator<<(QDataStream &stream, const BriskLaunchDetectionResult &result);
QDataStream &operator>>(QDataStream &stream, BriskLaunchDetectionResult &result);

Q_DECLARE_METATYPE(BriskLaunchDetectionResult)
