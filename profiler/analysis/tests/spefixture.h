#pragma once

// Small SPE tables, source-line caches and editor colour schemes for the
// tests of the SPE trees, models and painters.

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/responses/positionmetrictable.h"

#include <QColor>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace spefixture {

// "function file line value [library]" per text line; a "-" file or
// function is empty.
inline PositionMetricTable table(const QString &rows, const QString &name = QStringLiteral("t"),
                                 const QString &displayName = QStringLiteral("Misses"))
{
    PositionMetricTable t(0, name, displayName, QString(), QString());
    for (const QString &row : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = row.simplified().split(QLatin1Char(' '));
        const auto part = [&](int i) {
            const QString text = f.value(i);
            return text == QLatin1String("-") ? QString() : text;
        };
        const Position position(part(0), part(1), f.value(2).toInt(), -1, 0);
        const SampleValue value = f.value(3).contains(QLatin1Char('.'))
            ? SampleValue(f.value(3).toDouble())
            : SampleValue(f.value(3).toLongLong());
        t.addPosition(position, part(4), 0, value, false);
    }
    return t;
}

// The colour a fixture scheme gives a style.
inline QColor styleColour(int style)
{
    return QColor(style, 255 - style, (style * 7) % 256);
}

// A settings store in a temporary directory whose editor scheme holds the
// given styles.
struct Settings
{
    explicit Settings(const QList<int> &styles = fullStyles())
    {
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system")),
                                             dir.filePath(QStringLiteral("user")));
        useScheme(styles);
    }

    void useScheme(const QList<int> &styles)
    {
        const QString path = dir.filePath(QStringLiteral("scheme%1.xml").arg(++schemes));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QTextStream out(&file);
        out << "<style-scheme name=\"fixture\">\n";
        for (int style : styles)
            out << "<style id=\"" << style << "\" foreground=\"" << styleColour(style).name()
                << "\"/>\n";
        out << "</style-scheme>\n";
        out.flush();
        file.close();
        EditorConfig *editor = config->getEditorConfig();
        editor->setAutodetectColourScheme(false);
        editor->setColourSchemeFile(path);
    }

    static QList<int> fullStyles()
    {
        QList<int> styles {0};
        for (int s = 49; s <= 65; ++s)
            styles << s;
        for (int s = 70; s <= 85; ++s)
            styles << s;
        return styles;
    }
    static QList<int> withoutStyle(int style)
    {
        QList<int> styles = fullStyles();
        styles.removeAll(style);
        return styles;
    }

    QTemporaryDir dir;
    std::unique_ptr<KIVConfig> config;
    int schemes = 0;
};

// A filled cache over the given files, each "file" -> lines 1.. of text.
inline SourceLinesCache sourceLines(const QMap<QString, QStringList> &files)
{
    QStringList fileList;
    QList<QVariant> positions;
    QStringList texts;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const int index = fileList.size();
        fileList << it.key();
        for (int line = 1; line <= it.value().size(); ++line) {
            positions << QVariant(qint64(line) * 1000000 + index);
            texts << it.value().at(line - 1);
        }
    }
    return SourceLinesCache(fileList, positions, texts);
}

} // namespace spefixture
