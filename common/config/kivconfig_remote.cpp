// The remote launch part of the settings store: the saved ways of reaching a
// remote host, the current one, the on/off switch, and the three blocks that
// carry them in the user file.
#include "common/config/kivconfig.h"

#include "common/config/config.h"
#include "common/config/saveable.h"
#include "common/portal/portal.h"
#include "common/utils/expandvars.h"
#include "common/utils/stringutils.h"

#include <QRegularExpression>

namespace {

const QString remoteLaunchBlock = QStringLiteral("remote launch");
const QString hostSettingsBlock = QStringLiteral("remote launch host settings");
const QString remoteHostsBlock = QStringLiteral("remote hosts");

// The escapes of "remote launch host settings": the format's table, and a
// carriage return as backslash-r, so that a value holding one is kept (the
// file writer refuses raw line breaks). A backslash followed by "r" never
// comes out of the table otherwise, since a backslash itself is doubled.
const QMap<QChar, QString> &hostSettingsEscapes()
{
    static const QMap<QChar, QString> table = [] {
        QMap<QChar, QString> escapes = KIVConfig::remoteLaunchEscapeMap;
        escapes.insert(QLatin1Char('\r'), QStringLiteral("\\r"));
        return escapes;
    }();
    return table;
}

QString escaped(const QString &text)
{
    return StringUtils::escapeSpecialCharacters(text, hostSettingsEscapes());
}

QString unescaped(const QString &text)
{
    return StringUtils::unescapeSpecialCharacters(text, hostSettingsEscapes());
}

// The field keys of "remote hosts" entries, in the order they are written.
enum class HostField {
    Name,
    Host,
    Path,
    PrivateKeyPath,
    Script,
    Config,
    LocalSourceFiles,
    KeepAliveInterval,
    ProxyThroughLogin,
    None,
};

HostField hostField(const QStringRef &key)
{
    static const QLatin1String keys[] = {
        QLatin1String("name"),
        QLatin1String("host"),
        QLatin1String("path"),
        QLatin1String("private key path"),
        QLatin1String("script"),
        QLatin1String("config"),
        QLatin1String("local source files"),
        QLatin1String("keepalive interval"),
        QLatin1String("proxy through login"),
    };
    for (int i = 0; i < int(HostField::None); ++i) {
        if (key == keys[i])
            return HostField(i);
    }
    return HostField::None;
}

} // namespace

// ---- Blocks ----

// [remote launch]
//   enabled = yes|no     kept and written back; never switches remote launch on
//   path = <text>        kept and written back
void KIVConfig::eatRemoteLaunchCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    if (key == QLatin1String("enabled"))
        mStoredRemoteLaunchEnabled = Saveable::strToBool(value);
    else if (key == QLatin1String("path"))
        mStoredRemoteLaunchPath = value;
    else
        unrecognised(remoteLaunchBlock, key, value);
}

void KIVConfig::writeRemoteLaunchKeys(ConfigMap &map) const
{
    ConfigCouples &block = map[remoteLaunchBlock];
    block[QStringLiteral("enabled")] = Config::boolToYesNo(mStoredRemoteLaunchEnabled);
    block[QStringLiteral("path")] = mStoredRemoteLaunchPath;
}

// [remote launch host settings]   (older form; keys keep their case)
//   <host>/path = <escaped>
//   <host>/script = <escaped>
//   <host>/local source files = yes|no
//   <host>/keepalive interval = <int>
//   <host>/proxy through login = yes|no
//   <host>/config filename = <escaped>     only when set
// <host> is escaped when written and unescaped when read, so that a host
// holding a character of the escape table reads back as it was instead of
// gaining a level of escaping with every rewrite.
void KIVConfig::eatRemoteLaunchHostSettingsCouple(Level::Type level, const QString &key,
                                                  const QString &value)
{
    Q_UNUSED(level)
    const int slash = key.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return;
    const QString host = unescaped(key.left(slash));
    const QStringRef field = key.midRef(slash + 1);

    // A host's lines mostly come one after another, so try the last first.
    RemoteLaunchSettings *settings = nullptr;
    if (!mLegacyRemoteLaunchSettings.isEmpty() && mLegacyRemoteLaunchSettings.last().host == host)
        settings = &mLegacyRemoteLaunchSettings.last();
    for (int i = 0; !settings && i < mLegacyRemoteLaunchSettings.size(); ++i) {
        if (mLegacyRemoteLaunchSettings.at(i).host == host)
            settings = &mLegacyRemoteLaunchSettings[i];
    }
    if (!settings) {
        mLegacyRemoteLaunchSettings.append(RemoteLaunchSettings());
        settings = &mLegacyRemoteLaunchSettings.last();
        settings->host = host;
    }

    const QString text = unescaped(value);
    if (field == QLatin1String("path"))
        settings->path = text;
    else if (field == QLatin1String("script"))
        settings->script = text;
    else if (field == QLatin1String("local source files"))
        settings->localSourceFiles = Saveable::strToBool(text);
    else if (field == QLatin1String("proxy through login"))
        settings->proxyThroughLogin = Saveable::strToBool(text);
    else if (field == QLatin1String("keepalive interval"))
        settings->keepAliveInterval = text.toInt();
    else if (field == QLatin1String("config filename"))
        settings->config = text;
}

void KIVConfig::writeRemoteLaunchHostSettingsKeys(ConfigMap &map) const
{
    ConfigCouples &block = map[hostSettingsBlock];
    for (const RemoteLaunchSettings &settings : mLegacyRemoteLaunchSettings) {
        const QString host = escaped(settings.host);
        block[host + QLatin1String("/path")] = escaped(settings.path);
        block[host + QLatin1String("/script")] = escaped(settings.script);
        block[host + QLatin1String("/local source files")]
            = Config::boolToYesNo(settings.localSourceFiles);
        block[host + QLatin1String("/keepalive interval")]
            = QString::number(settings.keepAliveInterval);
        block[host + QLatin1String("/proxy through login")]
            = Config::boolToYesNo(settings.proxyThroughLogin);
        if (!settings.config.isNull())
            block[host + QLatin1String("/config filename")] = escaped(settings.config);
    }
}

// [remote hosts]
//   host<N>/<field> = <raw value>     (one holding a line break is refused by
//                                      the file writer, as in every block)
// N counts the saved settings from 1, at least two digits (host01 ... host100);
// the fields are name, host, path, private key path, script, config,
// local source files (yes|no), keepalive interval (int), proxy through login
// (yes|no). Lines may come in any order; numbers may skip.
void KIVConfig::eatRemoteHostsCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    static const QRegularExpression pattern(QStringLiteral("^host([0-9]+)/(.+)$"));
    const QRegularExpressionMatch match = pattern.match(key);
    if (!match.hasMatch())
        return;
    bool ok = false;
    const int number = match.capturedRef(1).toInt(&ok);
    if (!ok || number > MaxRemoteHostEntries) {
        qWarning("Warning: Configuration key \"%s\" in block \"%s\" is ignored: remote hosts "
                 "are numbered from 1 to %d.",
                 qPrintable(key), qPrintable(remoteHostsBlock), MaxRemoteHostEntries);
        return;
    }
    if (number < 1)
        return;

    mRemoteLaunchSettings.reserve(number);
    while (mRemoteLaunchSettings.size() < number)
        mRemoteLaunchSettings.append(RemoteLaunchSettings());
    RemoteLaunchSettings &settings = mRemoteLaunchSettings[number - 1];
    switch (hostField(match.capturedRef(2))) {
    case HostField::Name:
        settings.name = value;
        break;
    case HostField::Host:
        settings.host = value;
        break;
    case HostField::Path:
        settings.path = value;
        break;
    case HostField::PrivateKeyPath:
        settings.privateKeyPath = value;
        break;
    case HostField::Script:
        settings.script = value;
        break;
    case HostField::Config:
        settings.config = value;
        break;
    case HostField::LocalSourceFiles:
        settings.localSourceFiles = Saveable::strToBool(value);
        break;
    case HostField::KeepAliveInterval:
        settings.keepAliveInterval = value.toInt();
        break;
    case HostField::ProxyThroughLogin:
        settings.proxyThroughLogin = Saveable::strToBool(value);
        break;
    case HostField::None:
        break;
    }
}

void KIVConfig::writeRemoteHostsKeys(ConfigMap &map) const
{
    ConfigCouples &block = map[remoteHostsBlock];
    for (int i = 0; i < mRemoteLaunchSettings.size(); ++i) {
        const RemoteLaunchSettings &settings = mRemoteLaunchSettings.at(i);
        const QString prefix = QStringLiteral("host%1/").arg(i + 1, 2, 10, QLatin1Char('0'));
        block[prefix + QLatin1String("name")] = settings.name;
        block[prefix + QLatin1String("host")] = settings.host;
        block[prefix + QLatin1String("path")] = settings.path;
        block[prefix + QLatin1String("private key path")] = settings.privateKeyPath;
        block[prefix + QLatin1String("script")] = settings.script;
        block[prefix + QLatin1String("config")] = settings.config;
        block[prefix + QLatin1String("local source files")]
            = Config::boolToYesNo(settings.localSourceFiles);
        block[prefix + QLatin1String("keepalive interval")]
            = QString::number(settings.keepAliveInterval);
        block[prefix + QLatin1String("proxy through login")]
            = Config::boolToYesNo(settings.proxyThroughLogin);
    }
}

// ---- Defaults and conversion ----

void KIVConfig::setRemoteLaunchDefaults()
{
    mStoredRemoteLaunchEnabled = false;
    mRemoteLaunchEnabled = false;
    mCurrentRemoteLaunch = RemoteLaunchSettings();
    mRemoteLaunchSettings.clear();
}

void KIVConfig::migrateLegacyRemoteHosts()
{
    if (mRemoteLaunchSettings.isEmpty() && !mLegacyRemoteLaunchSettings.isEmpty())
        mRemoteLaunchSettings = mLegacyRemoteLaunchSettings;
}

// ---- Accessors ----

QList<int> KIVConfig::getKnownRemoteLaunchIds() const
{
    QList<int> ids;
    ids.reserve(mRemoteLaunchSettings.size());
    for (const RemoteLaunchSettings &settings : mRemoteLaunchSettings)
        ids.append(settings.id);
    return ids;
}

QStringList KIVConfig::getKnownRemoteLaunchHostnameLabels() const
{
    QStringList labels;
    labels.reserve(mRemoteLaunchSettings.size());
    for (const RemoteLaunchSettings &settings : mRemoteLaunchSettings)
        labels.append(settings.name.isEmpty() ? settings.host : settings.name);
    return labels;
}

QString KIVConfig::getRemoteLaunchHostDisplayName() const
{
    return mCurrentRemoteLaunch.name.isEmpty() ? mCurrentRemoteLaunch.host
                                               : mCurrentRemoteLaunch.name;
}

QString KIVConfig::getRemoteLaunchPrivateKeyPath() const
{
    return expandVars(mCurrentRemoteLaunch.privateKeyPath);
}

QString KIVConfig::getRemoteLaunchConfigFileName(bool expand) const
{
    const QString &config = mCurrentRemoteLaunch.config;
    if (!expand || config.isEmpty())
        return config;
    return Portal::getInstance()->expandVariables(config);
}

void KIVConfig::setRemoteLaunchSettings(const QList<RemoteLaunchSettings> &settings)
{
    if (!mRemoteLaunchSettings.isSharedWith(settings))
        mRemoteLaunchSettings = settings;
    notifyOfChange(QStringLiteral("remote launch enabled"));
}

void KIVConfig::setCurrentRemoteLaunchSettings(const RemoteLaunchSettings &settings)
{
    mCurrentRemoteLaunch = settings;
}

void KIVConfig::updateRemoteLaunchSettings(const RemoteLaunchSettings &settings)
{
    for (RemoteLaunchSettings &saved : mRemoteLaunchSettings) {
        if (saved.id == settings.id) {
            saved = settings;
            return;
        }
    }
}

void KIVConfig::setRemoteLaunchEnabled(bool enabled)
{
    if (enabled == mRemoteLaunchEnabled)
        return;
    mRemoteLaunchEnabled = enabled;
    notifyOfChange(QStringLiteral("remote launch enabled"));
}
