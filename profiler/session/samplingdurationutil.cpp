/*
 * Words a sampling window as one translated sentence. Each public function hands its tense's table
 * of untranslated texts to sentence(), which picks an entry by the two flags, translates it and
 * fills in the numbers.
 */
#include "profiler/session/samplingdurationutil.h"

#include "common/utils/htmlutil.h"

#include <QCoreApplication>

namespace SamplingDurationUtil {

namespace {

QString tr(const char *text)
{
    // The context must equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup misses
    // and the English text is returned.
    return QCoreApplication::translate("QObject", text);
}

QString number(int value, bool html)
{
    const QString text = QString::number(value);
    return html ? HtmlUtil::strong(text) : text;
}

// The four sentences of one tense: entire, from-to, from, first.
struct Sentences
{
    const char *entire;
    const char *fromTo;
    const char *from;
    const char *first;
};

QString sentence(const Sentences &sentences, bool hasStart, int startSeconds, bool hasStop,
                 int stopSeconds, bool html)
{
    // Both numbers are formatted even when a flag is unset; the branches below then leave the
    // unused one out.
    const QString start = number(startSeconds, html);
    const QString stop = number(stopSeconds, html);
    // Tested first, since a window with both times would otherwise match the start-only case and
    // lose its stop.
    if (hasStart && hasStop)
        return tr(sentences.fromTo).arg(start, stop);
    if (hasStart)
        return tr(sentences.from).arg(start);
    if (hasStop)
        return tr(sentences.first).arg(stop);
    return tr(sentences.entire);
}

} // namespace

QString presentTenseString(bool hasStart, int startSeconds, bool hasStop, int stopSeconds, bool html)
{
    // The macro only marks the texts for extraction; translation happens on each call, so the
    // static table holds no language.
    static const Sentences present {QT_TRANSLATE_NOOP("QObject", "Sampling entire program"),
                                    QT_TRANSLATE_NOOP("QObject", "Sampling from %1s to %2s"),
                                    QT_TRANSLATE_NOOP("QObject", "Sampling from %1s"),
                                    QT_TRANSLATE_NOOP("QObject", "Sampling first %1s")};
    return sentence(present, hasStart, startSeconds, hasStop, stopSeconds, html);
}

QString pastTenseString(bool hasStart, int startSeconds, bool hasStop, int stopSeconds, bool html)
{
    static const Sentences past {QT_TRANSLATE_NOOP("QObject", "Sampled entire program"),
                                 QT_TRANSLATE_NOOP("QObject", "Sampled from %1s to %2s"),
                                 QT_TRANSLATE_NOOP("QObject", "Sampled from %1s"),
                                 QT_TRANSLATE_NOOP("QObject", "Sampled first %1s")};
    return sentence(past, hasStart, startSeconds, hasStop, stopSeconds, html);
}

} // namespace SamplingDurationUtil
