#pragma once

#include <QComboBox>
#include <QHostInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QCompleter;

// The editable host field of a remote launch setting. Offers, in its list
// and as completions of the word being typed, host names found without
// asking: the aliases and names of the user's and the system's SSH
// configuration (following Include lines and proxy settings) and the hosts
// named by the user's running SSH clients. Words from command lines enter
// the list only when they resolve as host names or match a wildcard Host
// pattern of the configuration. Entries are only ever added.
class HostnameComboBox : public QComboBox
{
    Q_OBJECT

public:
    // How deep Include lines are followed within one read of a file.
    static constexpr int MaxIncludeDepth = 16;
    // What is read of one configuration file at most, and of one line.
    static constexpr qint64 MaxConfigFileBytes = 1 << 20;
    static constexpr int MaxConfigLineLength = 4096;
    static constexpr int RescanIntervalMs = 3000;

    explicit HostnameComboBox(QWidget *parent = nullptr);
    ~HostnameComboBox() override;

    // Real content, selected so that typing replaces it; not a grey hint.
    void setPlaceholderText(const QString &text);
    QString placeholderText() const { return mPlaceholderText; }

    void showPopup() override;

    void scanSshConfig(QString path);
    // pid is the process whose command line gave the arguments, or -1 for
    // arguments from a configuration file.
    void parseSshArguments(const QStringList &arguments, int pid);
    void addEntry(const QString &text);
    // The arguments of every host lookup started, in the order started.
    QStringList lookups() const;
    // There are no saved PuTTY sessions on this platform.
    void scanPuttySavedSessions() {}

    // Starts the look-up of a host name, whose answer goes to the receiver's
    // slot, and returns its id: QHostInfo::lookupHost, unless a test answers
    // the look-ups itself rather than the machine's resolver.
    using HostLookup
        = std::function<int(const QString &name, QObject *receiver, const char *member)>;
    void setHostLookup(HostLookup lookup) { mHostLookup = std::move(lookup); }

    QStringList hostPatterns() const { return mHostPatterns.keys(); }
    QCompleter *hostCompleter() const { return mCompleter; }

public slots:
    void scanHostnames();
    void insertCompletion(const QString &completion);
    void lookupComplete(const QHostInfo &info);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void readSshConfigLine(const QString &line);

    QMap<int, QString> mLookups;
    HostLookup mHostLookup;
    QMap<QString, QRegularExpression> mHostPatterns;
    QString mPlaceholderText;
    QTimer mRescanTimer;
    QCompleter *mCompleter = nullptr;
    // Files being read by the current top-level read and how deep it is:
    // a file that includes itself, directly or round a loop, or through
    // "-F" of a ProxyCommand, is read once.
    QSet<QString> mFilesBeingRead;
    int mIncludeDepth = 0;
};
