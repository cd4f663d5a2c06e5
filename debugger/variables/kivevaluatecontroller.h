#pragma once

#include "common/config/saveable.h"
#include "debugger/logbook/logdata.h"
#include "debugger/variables/kivevaluateui.h"
#include "debugger/variables/kivvariablecontroller.h"

#include <QPointer>

class QModelIndex;

// The Evaluate pane's controller: it keeps the user's expressions in session
// files (the element "evaluations") and in evaluation files, and records
// added expressions and evaluated values in the logbook. Its peer is an
// EvaluateController over the same model.
//
// Evaluation file (*.def), also the content of the session element:
//   <?xml version="1.0"?>
//   <evaluations>
//     <item name="expr" [vector="n"] [overrideType="t"]
//           [overrideLanguage="c|c++|fortran|python|unknown"]
//           [viewMode="integer|hexadecimal|binary|octal|float|raw|address"]/>*
//   </evaluations>
// one item per top-level expression, top to bottom; members never.
class KIVEvaluateController : public KIVVariableController, public Saveable
{
    Q_OBJECT

public:
    KIVEvaluateController(VariableModel *model, QObject *parent);
    // Without peer or model; still registered for session files.
    explicit KIVEvaluateController(QObject *parent);

    EvaluateController *peer() const;
    KIVEvaluateUi *ui() const;
    void setUi(KIVEvaluateUi *ui);

    bool loadFromXml(const QDomElement &element, bool onlyAutoSave) override;
    void saveToXml(QXmlStreamWriter &writer, bool onlyAutoSave) override;

public slots:
    // False with the reason in errorString when the file cannot be read or
    // holds no evaluations; the list is then unchanged. A successful load
    // replaces the list.
    bool loadEvaluations(const QString &fileName, QString *errorString);
    // The file is replaced only once the new one is complete: a failed
    // write (false, with the reason) leaves the old file whole.
    bool saveEvaluations(const QString &fileName, QString *errorString);
    void rowsInserted(const QModelIndex &parent, int first, int last);
    // Debugger variables ($1, $x) go in with their members.
    void logModel() override;

private:
    QPointer<VariableModel> mModel;
};
