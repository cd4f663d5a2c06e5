#pragma once

#include "common/protocol/gputhreadidx.h"
#include "common/utils/compactset.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Action;
class QDomDocument;
class QDomElement;

// GPU kernel name to its dimensions; a command parameter type of its own.
typedef QMap<QString, GpuThreadIdx> DimensionMap;
Q_DECLARE_METATYPE(DimensionMap)

// One request to back-end processes, sent as one XML element:
//
// <command target="debugger" name="step over" path="..." nodes="0-2,5"
//          uid="17" response="yes" sourcepath="...">
//  <parameter name="..." type="int">3</parameter>
//  <parameter name="..." type="QStringList"><item>a</item>...</parameter>
//  ...
// </command>
//
// "nodes" is "*" for a broadcast, which has no "uid". Parameters are kept
// and written in ascending order of name. A plain value: copies share the
// parameters and the target set until either side changes them.
class Command
{
public:
    // The process-wide uid counter; the next command takes its value after
    // incrementing it, and it never hands out a value below 1.
    static int uniqueCounter;

    Command(const QString &name, const QString &target, Action *action = nullptr);
    // Reads a "command" element; the uid comes from the element.
    explicit Command(const QDomElement &element);

    const QString &getName() const { return m_name; }

    void addParameter(const QString &name, const QVariant &value);
    void addParameters(const QVariantMap &parameters);
    void removeParameter(const QString &name);
    void addEscapedParameter(const QString &name, const QString &value);
    void addEscapedParameter(const QString &name, const QStringList &values);
    bool copyValueFrom(const QString &name, const Command &other);
    QVariant getValue(const QString &name, const QVariant &defaultValue = QVariant()) const;
    bool hasValue(const QString &name) const { return m_parameters.contains(name); }
    bool getFlagValue(const QString &name, bool defaultValue) const;
    const QVariantMap &parameters() const { return m_parameters; }
    void readParameter(const QDomElement &parameter);

    void setTarget(const QString &target);
    const QString &getTarget() const { return m_target; }
    void setTargetPath(const QString &path);
    const QString &getPath() const { return m_path; }
    void setSourcePath(const QString &path);
    const QString &getSourcePath() const { return m_sourcePath; }
    bool hasSourcePath() const { return !m_sourcePath.isNull(); }
    void setTargetNodes(const CompactSet<int> &nodes);
    void setTargetNode(int node);
    const CompactSet<int> &getTargetNodes() const { return m_targetNodes; }
    bool isTargetNodesSet() const { return m_targetNodesSet; }
    void setBroadcast(bool broadcast);
    bool isBroadcast() const { return m_broadcast; }
    void setResponseExpected(bool expected);
    bool isResponseExpected() const { return m_responseExpected; }

    int getUid() const { return m_uid; }
    bool isValid() const { return m_valid; }
    Action *action() const { return m_action; }

    // The element text, built once and kept until the command changes.
    QString toString() const;

    // Line feeds and carriage returns become blanks, and a trailing
    // backslash gets a blank after it, so user text cannot break the line
    // protocol of the back end.
    static QString escapeDangerousChars(const QString &text);
    static QStringList escapeDangerousChars(const QStringList &texts);

private:
    void invalidateText() { m_text = QString(); }

    QString m_name;
    QString m_target;
    QString m_path;
    QString m_sourcePath;
    CompactSet<int> m_targetNodes;
    int m_uid = 0;
    bool m_valid = true;
    bool m_broadcast = false;
    bool m_responseExpected = false;
    bool m_targetNodesSet = false;
    Action *m_action = nullptr;
    QVariantMap m_parameters;
    mutable QString m_text;
};
