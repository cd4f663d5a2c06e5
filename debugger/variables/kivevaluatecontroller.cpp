/*
 * Keeps the pane's expressions across sessions and in files, and logs what is added and evaluated.
 * Both ways of storing use the same XML: saveEvaluations() writes the text that save() returns,
 * and loadEvaluations() checks a file's text before it gives it to load(). The model holds the
 * expressions themselves, so without a model there is nothing to load, save or log.
 */
#include "kivevaluatecontroller.h"

#include "common/protocol/response.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/variables/kivevaluateui.h"
#include "debugger/variables/variablecontroller.h"
#include "debugger/variables/variablemodel.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

const QString SessionKey = QStringLiteral("Evaluations");

QString fileError(const QString &fileName, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(fileName, reason);
}

} // namespace

KIVEvaluateController::KIVEvaluateController(VariableModel *model, QObject *parent)
    : KIVVariableController(new EvaluateController(model, parent), model, parent)
    , Saveable(SessionKey, LoadLate, true)
    , mModel(model)
{
    if (mModel) {
        // Two rows may hold the same expression; their settings must not mix.
        mModel->setIncludeTagInKeys(true);
        connect(mModel, &VariableModel::rowsInserted, this, &KIVEvaluateController::rowsInserted);
    }
}

// mModel stays null here, so loadFromXml() returns false and saveToXml() writes nothing.
KIVEvaluateController::KIVEvaluateController(QObject *parent)
    : KIVVariableController(nullptr, nullptr, parent)
    , Saveable(SessionKey, LoadLate, true)
{
}

EvaluateController *KIVEvaluateController::peer() const
{
    return qobject_cast<EvaluateController *>(KIVVariableController::peer());
}

KIVEvaluateUi *KIVEvaluateController::ui() const
{
    return qobject_cast<KIVEvaluateUi *>(KIVVariableController::ui());
}

void KIVEvaluateController::setUi(KIVEvaluateUi *ui)
{
    KIVVariableController::setUi(ui);
}

bool KIVEvaluateController::loadFromXml(const QDomElement &element, bool)
{
    return mModel && mModel->loadFromXml(element);
}

void KIVEvaluateController::saveToXml(QXmlStreamWriter &writer, bool)
{
    if (mModel)
        mModel->saveToXml(writer);
}

bool KIVEvaluateController::loadEvaluations(const QString &fileName, QString *errorString)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (errorString)
            *errorString = fileError(fileName, file.errorString());
        return false;
    }
    QTextStream stream(&file);
    // Has to be set before the first read. saveEvaluations() writes UTF-8, so names with other
    // than ASCII characters survive the round trip.
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    file.close();
    // Checked here as well, so that the user learns why nothing was loaded.
    QDomDocument document;
    QString parseError;
    if (!Response::parseDocument(document, text, &parseError)) {
        if (errorString)
            *errorString = fileError(fileName, parseError);
        return false;
    }
    const QString root = document.documentElement().tagName();
    // Well-formed XML of another kind is refused before load() can touch the list. A root element
    // "breakpoints" gives the reason: the file holds "breakpoints", not evaluations.
    if (root != getKey()) {
        if (errorString)
            *errorString
                = fileError(fileName, tr("the file holds \"%1\", not evaluations").arg(root));
        return false;
    }
    if (!load(text)) {
        if (errorString)
            *errorString = fileError(fileName, tr("the evaluations could not be read"));
        return false;
    }
    return true;
}

bool KIVEvaluateController::saveEvaluations(const QString &fileName, QString *errorString)
{
    // QSaveFile collects the bytes in a temporary file, and the target is replaced only by
    // commit().
    QSaveFile file(fileName);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        const QByteArray bytes = save().toUtf8();
        // A short write, say 500 of 800 bytes on a full disk, is cancelled; commit() then returns
        // false and the temporary file is discarded.
        if (file.write(bytes) != bytes.size())
            file.cancelWriting();
        written = file.commit();
    }
    if (!written && errorString)
        *errorString = fileError(fileName, file.errorString());
    return written;
}

void KIVEvaluateController::rowsInserted(const QModelIndex &parent, int first, int last)
{
    // Only top-level rows are expressions; members that appear under a row have a valid parent and
    // are not logged.
    if (parent.isValid() || !mModel)
        return;
    // Both ends are included: first 2 and last 4 log three expressions.
    for (int row = first; row <= last; ++row) {
        const QString expression = mModel->index(row, 0).data(Qt::DisplayRole).toString();
        LogMessage::create(LogMessage::Evaluation,
                           tr("Add Expression to Evaluate: %1").arg(expression), {})
            .log();
    }
}

void KIVEvaluateController::logModel()
{
    QMap<QString, QVariant> values = valuesToLog();
    if (values.isEmpty() || !mModel)
        return;
    // A debugger variable names a value the log could not ask for again
    // later: it goes in with its members.
    for (auto it = values.begin(); it != values.end(); ++it) {
        // An entry "count" keeps its plain value, while "$1" goes on to have its value replaced by
        // the record with members.
        if (!it.key().startsWith(QLatin1Char('$')))
            continue;
        const QVariantList record = mModel->offlineVariableAsVariant(it.key());
        // With no record to be had, the plain value stays in the log.
        if (!record.isEmpty())
            it.value() = record;
    }
    LogData::create(logMode(), QVariant(values), {}).log();
}
