/*
 * Writes a view's variable settings into a view document and reads them back: value ranges,
 * derived variables, iso-surface variables, the display order and the current selection. Values
 * that equal a default are often left out, and the readers put the default back, so the two sides
 * have to change together. Derived variables are rebuilt from their type, inputs and parameters
 * and appended to the collection. Iso-surface variables are checked against the collection when
 * read, so the derived variables they use must have been made before them.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarQuestions.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "derived/RPatch.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"
#include "util/QEL.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"
#include "views/RViewDocValues.h"

#include <QMetaEnum>
#include <QSet>

#include <memory>

using viewdoc::number;

namespace {

// The writers omit a bound that equals its default and the readers put it back for a missing
// attribute, so a new value here changes what existing documents mean.
constexpr double dfltMin = QEL::missDOUBLE;
constexpr double dfltMax = QEL::largeDOUBLE;
// A variable whose inputs are defined further down is made in a later pass.
constexpr int maxPasses = 10;

const QString tagVariable = QStringLiteral("Variable");

void setRangeAttributes(QDomElement& e, const QELVariable* var)
{
    if (var->minVal() != dfltMin)
        e.setAttribute(QStringLiteral("min_value"), number(var->minVal()));
    if (var->maxVal() != dfltMax)
        e.setAttribute(QStringLiteral("max_value"), number(var->maxVal()));
}

bool isTraceGasKind(DRVDVART::VarType kind)
{
    // The second part is a range test on the enumerator values, so it depends on their order in
    // the enum: a kind placed between CFC10SATUR and SF6PPRESS counts as a trace gas here and gets
    // a history file path when its variable is read.
    return kind == DRVDVART::CFC11SATUR || kind == DRVDVART::CFC12SATUR
        || (kind >= DRVDVART::CFC10SATUR && kind <= DRVDVART::SF6PPRESS);
}

// Kinds a document may name: those of the catalogue of kinds, except the section coordinate,
// which belongs to the section.
bool isKnownKind(int kind)
{
    return kind != DRVDVART::NONE && kind != DRVDVART::SECTION_COORDINATE
        && QMetaEnum::fromType<DRVDVART::VarType>().valueToKey(kind) != nullptr;
}

// The input positions that patches refer to; the others are the variable's own inputs.
QSet<int> patchInputPositions(const RDrvdVariable* var)
{
    // A patch's xVarId and yVarId are positions in the variable's input list, not variable ids.
    // With inputs 3, 5, 7, 8 and one patch on positions 2 and 3, the set is {2, 3}; the writer
    // then puts "3,5" into Input and 7 and 8 into the patch.
    QSet<int> positions;
    if (const QList<RPatch*>* patches = var->patchesList()) {
        for (const RPatch* patch : *patches) {
            positions.insert(patch->xVarId);
            positions.insert(patch->yVarId);
        }
    }
    return positions;
}

void appendPolygonList(QDomDocument& document, QDomElement& parent, const QString& tag, const QVector<double>* v)
{
    appendDomTextChild(document, parent, tag,
                       v ? viewdoc::joined(v->constData(), v->size(), viewdoc::dfltDigits) : QString());
}

void storeKindChildren(QDomDocument& document, QDomElement& e, const RDrvdVariable* var)
{
    switch (var->drvdType()) {
    case DRVDVART::MACRO:
    case DRVDVART::EXPRESSION: {
        // Just these two texts go into the document. The grid files that follow them in the
        // parameter list are looked up anew by macroParams, so file and expression must stay at
        // positions 0 and 1 on both sides.
        const QString file = var->sParam(0, QString());
        const QString expression = var->sParam(1, QString()).trimmed();
        if (!file.isEmpty())
            appendDomTextChild(document, e, QStringLiteral("MacroFile"), file);
        if (!expression.isEmpty())
            appendDomTextChild(document, e, QStringLiteral("Expression"), expression);
        break;
    }
    case DRVDVART::PATCHES:
        if (const QList<RPatch*>* patches = var->patchesList()) {
            for (const RPatch* patch : *patches) {
                QDomElement p = document.createElement(QStringLiteral("Patch"));
                if (!patch->comment.isEmpty())
                    p.setAttribute(QStringLiteral("comment"), patch->comment);
                p.setAttribute(QStringLiteral("input_x"), var->inputVarID(patch->xVarId));
                p.setAttribute(QStringLiteral("input_y"), var->inputVarID(patch->yVarId));
                appendPolygonList(document, p, QStringLiteral("xValues"), patch->polygonData(0));
                appendPolygonList(document, p, QStringLiteral("yValues"), patch->polygonData(1));
                e.appendChild(p);
            }
        }
        break;
    case DRVDVART::DIFFREF: {
        QDomElement reference = document.createElement(QStringLiteral("DiffReference"));
        // Parameter 0 is the reference folder, which the reader builds from the current user
        // directory. The file name in parameter 1 is stored alone, so the document doesn't depend
        // on where that folder lies.
        reference.setAttribute(QStringLiteral("file_name"), var->sParam(1, QString()));
        e.appendChild(reference);
        break;
    }
    default:
        break;
    }
}

// An input is a variable of the collection, the section coordinate or the missing id.
bool isValidInput(RCollection* collection, int id)
{
    // The two special ids are accepted whether or not the collection has a variable for them. An
    // input that is a derived variable not made yet fails here, and extractDerivedVariables then
    // tries the dependent variable again in its next pass.
    return id == RDrvdVarSet::sectionCoordinateId || id == QEL::missINT32 || collection->dataVar(id);
}

// Reads the patches into list, appending their inputs; false for an incomplete patch or an
// input that does not exist.
bool readPatches(const QDomElement& e, RCollection* collection, QVector<int>& inputs, QList<RPatch*>& list)
{
    // Patches are appended one by one, so on a false return the list can already hold some, which
    // the caller has to delete. An element without Patch children gives an empty list and true.
    for (QDomElement p = e.firstChildElement(QStringLiteral("Patch")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("Patch"))) {
        const QString xText = p.firstChildElement(QStringLiteral("xValues")).text();
        const QString yText = p.firstChildElement(QStringLiteral("yValues")).text();
        // Splitting an empty text still gives one part, read as 0, so without this test an empty
        // patch could pass as a polygon with a single vertex.
        if (xText.trimmed().isEmpty())
            return false;
        const QVector<double> xs = viewdoc::doubles(xText);
        const QVector<double> ys = viewdoc::doubles(yText);
        if (ys.size() != xs.size())
            return false;
        const int xId = extractAttrInt(p, QStringLiteral("input_x"), 0);
        const int yId = extractAttrInt(p, QStringLiteral("input_y"), 0);
        if (!isValidInput(collection, xId) || !isValidInput(collection, yId))
            return false;
        // Patch vertices are single precision.
        QVector<float> xf(xs.size()), yf(ys.size());
        for (int i = 0; i < xs.size(); ++i) {
            xf[i] = static_cast<float>(xs[i]);
            yf[i] = static_cast<float>(ys[i]);
        }
        auto* patch = new RPatch;
        patch->comment = extractAttrStr(p, QStringLiteral("comment"), QString()).trimmed();
        patch->setPolygon(xf.size(), xf.constData(), yf.constData());
        // The references are set before the two ids are appended, so inputs.size() is the position
        // that xId is about to get. With Input "3,5" the first patch refers to positions 2 and 3,
        // the second to 4 and 5. Appending first would shift both references by two.
        patch->setVarRef(0, inputs.size());
        patch->setVarRef(1, inputs.size() + 1);
        inputs << xId << yId;
        list.append(patch);
    }
    return true;
}

QVector<QString> macroParams(RMainWindowServices* mainWindow, const QDomElement& e)
{
    QString expression = e.firstChildElement(QStringLiteral("Expression")).text().trimmed();
    // Earlier releases wrote line breaks of expressions as character references followed by a blank.
    expression.replace(QStringLiteral("&#xd; "), QStringLiteral("\n"));
    return viewdoc::macroTextParams(mainWindow, e.firstChildElement(QStringLiteral("MacroFile")).text().trimmed(),
                                    expression);
}

} // namespace

void RViewDoc::storeBasicVariables(RView* view, QDomDocument& document, QDomElement& parent)
{
    RCollection* collection = view ? view->collection : nullptr;
    if (!collection)
        return;
    QDomElement list = document.createElement(QStringLiteral("BasicVariables"));
    for (int id : collection->dataVarIdList(true, false)) {
        const QELVariable* var = collection->dataVar(id);
        if (!var || (var->minVal() == dfltMin && var->maxVal() == dfltMax))
            continue;
        viewdoc::appendLabelComment(document, list, var->fullLabel());
        QDomElement e = document.createElement(tagVariable);
        e.setAttribute(QStringLiteral("var_id"), id);
        setRangeAttributes(e, var);
        list.appendChild(e);
    }
    if (list.hasChildNodes())
        parent.appendChild(list);
}

void RViewDoc::extractBasicVariables(RView* view, RCollection* collection, const QDomElement& element)
{
    (void)view;
    if (!collection)
        return;
    const int count = collection->dataVarCount();
    for (int id = 0; id < count; ++id) {
        // Variables with the default range aren't listed in the document, so the present ranges
        // are reset first; otherwise a range set before loading would survive. This also happens
        // when the element has no entries.
        if (QELVariable* var = collection->dataVar(id))
            var->setRange(dfltMin, dfltMax);
    }
    for (QDomElement e = element.firstChildElement(tagVariable); !e.isNull(); e = e.nextSiblingElement(tagVariable)) {
        const int id = extractAttrInt(e, QStringLiteral("var_id"), -1);
        if (id < 0 || id >= count)
            continue;
        if (QELVariable* var = collection->dataVar(id))
            var->setRange(extractAttrDbl(e, QStringLiteral("min_value"), dfltMin),
                          extractAttrDbl(e, QStringLiteral("max_value"), dfltMax));
    }
}

void RViewDoc::storeDerivedVariables(RView* view, QDomDocument& document, QDomElement& parent)
{
    if (!view || !view->drvdVarSet)
        return;
    QDomElement list = document.createElement(QStringLiteral("DerivedVariables"));
    for (int id : view->drvdVarSet->varIdList()) {
        const RDrvdVariable* var = view->drvdVarSet->var(id);
        if (!var || id >= RDrvdVarSet::sectionCoordinateId)
            continue;
        viewdoc::appendLabelComment(document, list, var->fullLabel());
        QDomElement e = document.createElement(tagVariable);
        e.setAttribute(QStringLiteral("label"), var->nameLabel());
        e.setAttribute(QStringLiteral("ulabel"), toQString(var->nameLabel()));
        e.setAttribute(QStringLiteral("unit"), var->unitLabel());
        e.setAttribute(QStringLiteral("uunit"), toQString(var->unitLabel()));
        e.setAttribute(QStringLiteral("var_id"), id);
        e.setAttribute(QStringLiteral("type"), int(var->drvdType()));
        e.setAttribute(QStringLiteral("digits_count"), var->decimalCount());
        if (!var->commentLabel().isEmpty())
            e.setAttribute(QStringLiteral("comment"), var->commentLabel());
        setRangeAttributes(e, var);
        if (var->errorVarID() != -1)
            e.setAttribute(QStringLiteral("error_id"), var->errorVarID());
        // The inputs of patches are written with their patches, and read back after "Input".
        const QSet<int> patchInputs = patchInputPositions(var);
        // The remaining inputs keep their relative order. On reading they take the first
        // positions, and the patches get new positions behind them.
        QVector<int> inputs;
        for (int i = 0; i < var->inputVarIDs().size(); ++i) {
            if (!patchInputs.contains(i))
                inputs.append(var->inputVarIDs().at(i));
        }
        if (!inputs.isEmpty())
            appendDomTextChild(document, e, QStringLiteral("Input"), viewdoc::joined(inputs));
        if (!var->iParams().isEmpty())
            appendDomTextChild(document, e, QStringLiteral("iParameter"), viewdoc::joined(var->iParams()));
        if (!var->fParams().isEmpty())
            appendDomTextChild(document, e, QStringLiteral("fParameter"),
                               viewdoc::joined(var->fParams().constData(), var->fParams().size(), viewdoc::dfltDigits));
        storeKindChildren(document, e, var);
        list.appendChild(e);
    }
    if (list.hasChildNodes())
        parent.appendChild(list);
}

int RViewDoc::extractDerivedVariables(RView* view, const QDomElement& element, bool modify)
{
    if (!view || element.isNull())
        return 0;
    // The set is cleared before the passes, since an id still in use makes extractDerivedVariable
    // refuse the document's variable with that id.
    if (view->drvdVarSet)
        view->drvdVarSet->clear(modify);
    int created = 0;
    // Each pass tries the whole list again. Take A, which uses B defined after it: pass one
    // refuses A and makes B, pass two makes A and refuses B because its id is taken, pass three
    // makes none and ends the loop with 2 created. Once a variable has been made, all can't stay
    // true in a later pass, so the loop then ends through made == 0 or the limit.
    for (int pass = 0; pass < maxPasses; ++pass) {
        int made = 0;
        bool all = true;
        for (QDomElement e = element.firstChildElement(tagVariable); !e.isNull();
             e = e.nextSiblingElement(tagVariable)) {
            if (extractDerivedVariable(view, e))
                ++made;
            else
                all = false;
        }
        created += made;
        if (all || made == 0)
            break;
    }
    return created;
}

// Builds one variable from its element. False can mean a malformed element, an id already taken or
// an input that doesn't exist yet; the caller doesn't tell these apart and tries again in the next
// pass. Appending to the collection is the last step, so a refused element can be read again from
// the start.
bool RViewDoc::extractDerivedVariable(RView* view, const QDomElement& element)
{
    RCollection* collection = view ? view->collection : nullptr;
    if (!collection)
        return false;
    const int id = extractAttrInt(element, QStringLiteral("var_id"), -1);
    const int type = extractAttrInt(element, QStringLiteral("type"), -1);
    // Ids of derived variables lie from the first derived id up to the section coordinate's.
    if (id < RDrvdVarSet::firstDerivedId || id >= RDrvdVarSet::sectionCoordinateId || !isKnownKind(type)
        || collection->dataVar(id))
        return false;
    const int digits = extractAttrInt(element, QStringLiteral("digits_count"), 2);
    const QString label = extractAttrStr(element, QStringLiteral("label"), QStringLiteral("undefined"));
    const QString unit = extractAttrStr(element, QStringLiteral("unit"), QStringLiteral("undefined"));
    const QString comment = extractAttrStr(element, QStringLiteral("comment"), QString());
    const int errorId = extractAttrInt(element, QStringLiteral("error_id"), -1);
    const double minValue = extractAttrDbl(element, QStringLiteral("min_value"), dfltMin);
    const double maxValue = extractAttrDbl(element, QStringLiteral("max_value"), dfltMax);
    const DRVDVART::VarType kind = RDrvdVariable::mappedDerivedVarType(static_cast<DRVDVART::VarType>(type));

    QVector<int> inputs;
    const QString inputText = element.firstChildElement(QStringLiteral("Input")).text();
    // An empty text has to be caught here because plainInts would turn it into a single 0, that is
    // an input with id 0. The two parameter lists below are guarded for the same reason.
    if (!inputText.trimmed().isEmpty()) {
        inputs = viewdoc::plainInts(inputText);
        for (int input : qAsConst(inputs)) {
            if (!isValidInput(collection, input))
                return false;
        }
    }
    QVector<int> iParams;
    const QString iText = element.firstChildElement(QStringLiteral("iParameter")).text();
    if (!iText.trimmed().isEmpty())
        iParams = viewdoc::plainInts(iText);
    QVector<double> fParams;
    const QString fText = element.firstChildElement(QStringLiteral("fParameter")).text();
    if (!fText.trimmed().isEmpty())
        fParams = viewdoc::doubles(fText);

    RMainWindowServices* mainWindow = view->mainWindow;
    QVector<QString> sParams;
    void* object = nullptr;
    // Owns the list but not the patches in it, which are raw pointers. Paths that leave before the
    // hand-over need qDeleteAll as well.
    std::unique_ptr<QList<RPatch*>> patches;
    switch (kind) {
    case DRVDVART::MACRO:
    case DRVDVART::EXPRESSION:
        sParams = macroParams(mainWindow, element);
        break;
    case DRVDVART::PATCHES:
        patches = std::make_unique<QList<RPatch*>>();
        if (!readPatches(element, collection, inputs, *patches)) {
            qDeleteAll(*patches);
            return false;
        }
        break;
    case DRVDVART::DIFFREF: {
        const QString file = extractAttrStr(element.firstChildElement(QStringLiteral("DiffReference")),
                                            QStringLiteral("file_name"), QString());
        if (file.isEmpty())
            return false;
        // Directory and folder name are joined as they stand, so the directory has to end in a
        // separator. Without a main window the path is the relative "reference/".
        sParams = {(mainWindow ? mainWindow->userDirectory() : QString()) + QStringLiteral("reference/"), file};
        break;
    }
    case DRVDVART::DERIVATIVE:
    case DRVDVART::DERIVATIVE2:
    case DRVDVART::INTERPOLATEDVAR:
        if (iParams.isEmpty())
            iParams.append(0);
        break;
    case DRVDVART::TIME:
    case DRVDVART::TIMEVAR:
        // Short lists are filled up. TIME without parameters first gets 0 and then the four
        // values, giving 0,0,0,1,1; TIME with the single value 3 becomes 3,0,0,1,1. Lists of two
        // or more values stay as read.
        if (kind == DRVDVART::TIME && iParams.isEmpty())
            iParams.append(0);
        if (iParams.size() <= 1)
            iParams << 0 << 0 << 1 << 1;
        break;
    case DRVDVART::LONGITUDE:
        object = view->mapWin ? view->mapWin->geographicMap() : nullptr;
        break;
    case DRVDVART::GAMMA_N:
        sParams = {(mainWindow ? mainWindow->includeDirectory() : QString()) + QStringLiteral("gamma_n/")};
        break;
    default:
        if (isTraceGasKind(kind))
            sParams = {RDrvdVarQuestions::traceGasHistoryFilePath(
                mainWindow ? mainWindow->includeDirectory() : QString(), kind)};
        break;
    }

    const auto release = [&patches] {
        if (patches)
            qDeleteAll(*patches);
    };
    // Runs after the switch, because the defaults put into iParams and the inputs added by patches
    // are part of what is checked.
    if (!RDrvdVariable::validateInputVars(collection, kind, iParams, inputs, false, nullptr)) {
        release();
        return false;
    }
    // Emptying the unique_ptr keeps the list from being destroyed at the end of this function,
    // when the new variable may still use it.
    if (patches)
        object = patches.release();
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* var = new RDrvdVariable(status, message, collection, label, unit, kind, digits, inputs, iParams, fParams,
                                  sParams, object);
    if (status != QEL::NoErr) {
        delete var;
        return false;
    }
    var->updateLabels();
    var->setRange(minValue, maxValue);
    var->setErrorVarID(errorId);
    var->setComment(comment);
    // The variable is appended under the id from the document, since inputs, error ids and
    // iso-surface variables in it refer to that number.
    return collection->appendDerivedVar(var, id) != -1;
}

void RViewDoc::storeIsoVariables(RView* view, QDomDocument& document, QDomElement& parent)
{
    RIsoVarSet* set = view ? view->isoVarSet : nullptr;
    // With no more than the basic variables in the set the element isn't written, and neither is
    // the sample filter, which is stored inside it.
    if (!set || set->size() <= set->basicCount())
        return;
    QDomElement list = document.createElement(QStringLiteral("IsoSurfaceVariables"));
    for (int key : set->varIDList(false, true)) {
        const RIsoVariable* var = set->var(key);
        if (!var || key < set->basicCount())
            continue;
        viewdoc::appendLabelComment(document, list, var->fullLabel(false));
        const QELVariable* surface = view->collection ? view->collection->dataVar(var->surfaceVarId()) : nullptr;
        QDomElement e = document.createElement(QStringLiteral("IsoVariable"));
        e.setAttribute(QStringLiteral("var_id"), var->varId());
        e.setAttribute(QStringLiteral("surface_var_id"), var->surfaceVarId());
        e.setAttribute(
            QStringLiteral("surface_value"),
            RIsoVariable::surfaceStringFromValue(var->surfaceValue(), surface ? surface->decimalCount() : 6));
        list.appendChild(e);
    }
    storeSampleFilter(view, *set->sampleFilter(), document, list);
    parent.appendChild(list);
}

void RViewDoc::extractIsoVariables(RView* view, int versionRank, bool modify, const QDomElement& element)
{
    RIsoVarSet* set = view ? view->isoVarSet : nullptr;
    RCollection* collection = view ? view->collection : nullptr;
    if (!set || !collection || element.isNull())
        return;
    if (modify)
        set->setBasicVars();
    const QList<int> allowed = collection->isovarDisplayVarIDList();
    for (QDomElement e = element.firstChildElement(QStringLiteral("IsoVariable")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("IsoVariable"))) {
        const int varId = extractAttrInt(e, QStringLiteral("var_id"), 0);
        const int surfaceId = extractAttrInt(e, QStringLiteral("surface_var_id"), 0);
        // An entry is dropped when its variable isn't among the allowed ones or either variable is
        // missing. There is no second pass as for derived variables, so those must have been read
        // before.
        if (!allowed.contains(varId) || !collection->dataVar(varId) || !collection->dataVar(surfaceId))
            continue;
        const double value = RIsoVariable::surfaceValueFromString(
            extractAttrStr(e, QStringLiteral("surface_value"), QStringLiteral("first")));
        set->appendVar(new RIsoVariable(set, varId, surfaceId, value), QEL::missINT32);
    }
    // Early documents hold one filter for the whole view, which the document reader hands out.
    if (versionRank > RViewDoc::versionRank(QStringLiteral("0.16"))) {
        bool found = false;
        // The filter comes from the same element that storeIsoVariables writes it into. The value
        // of found isn't looked at, so the result is set even when the element holds no filter.
        set->setSampleFilter(extractSampleFilter(view, versionRank, element, found));
    }
}

void RViewDoc::storeVariablesOrder(RView* view, QDomDocument& document, QDomElement& parent)
{
    if (!view || view->dataVarShowList == view->defaultDataVarShowList())
        return;
    appendDomTextChild(document, parent, QStringLiteral("VariableDisplayOrder"),
                       viewdoc::joined(view->dataVarShowList.toVector()));
}

bool RViewDoc::extractVariablesOrder(RView* view, const QDomElement& root)
{
    const QDomElement e = root.firstChildElement(QStringLiteral("VariableDisplayOrder"));
    if (!view || e.isNull())
        return false;
    const QString text = e.text();
    // An element with empty text stands for an empty order, unlike a missing element, which leaves
    // the list as it is. Without the test plainInts would give a list holding 0.
    view->dataVarShowList = text.trimmed().isEmpty() ? QList<int>() : viewdoc::plainInts(text).toList();
    view->dataVarShowListCheck();
    return true;
}

void RViewDoc::storeCurrentSelection(RView* view, QDomDocument& document, QDomElement& parent)
{
    // A -1 in either number, or the pair 0 and 0, gives no element; 0 is also what the reader
    // takes for a missing attribute.
    if (!view || view->currentStation == -1 || view->currentSample == -1
        || (view->currentStation == 0 && view->currentSample == 0))
        return;
    QDomElement e = document.createElement(QStringLiteral("CurrentSelection"));
    e.setAttribute(QStringLiteral("stationID"), view->currentStation);
    e.setAttribute(QStringLiteral("sampleID"), view->currentSample);
    parent.appendChild(e);
}

void RViewDoc::extractCurrentSelection(RView* view, const QDomElement& root)
{
    const QDomElement e = root.firstChildElement(QStringLiteral("CurrentSelection"));
    // Read for completeness only: after loading, the view makes its own station current.
    (void)view;
    (void)extractAttrInt(e, QStringLiteral("stationID"), 0);
    (void)extractAttrInt(e, QStringLiteral("sampleID"), 0);
}
