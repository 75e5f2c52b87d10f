/*
 * Builds, copies and releases derived variables, above all the kind object held as an untyped
 * pointer at index 0. The function kindObject sorts each kind into an ownership group, and
 * buildKindObject, copyKindObject and releaseKindObject all switch on that group, so they must
 * agree on the type behind the pointer. Construction reads the inputs and parameters to make the
 * object; copying gives the new variable its own object or shares a borrowed one. Since the kind
 * decides how the pointer is deleted, the object must be released before the kind changes. The
 * rest guards access to the input and parameter lists.
 */
#include "derived/RDrvdVariable.h"

#include "derived/DerivedKinds.h"

#include "collops/RCollection.h"
#include "datawindows/RField.h"
#include "derived/RMacro.h"
#include "derived/RPatch.h"
#include "maps/RSection.h"
#include "science/NeutralDensity.h"
#include "science/RNSHistory.h"
#include "science/TEOS10.h"
#include "util/FilePaths.h"
#include "util/RDateTime.h"

#include <QDir>
#include <QFile>

namespace {

using StringIdMap = QMap<QString, int>;

// Who owns the kind object at index 0.
enum class KindObject { None, Teos10, History, Macro, Patches, Field, NeutralDensity, DateTime, StringIds, Borrowed };

// A new kind with an object must be placed here, or it falls to None and nothing is built, copied
// or released for it. The TEOS range takes in both ends, 101 to 135, so a kind numbered between
// them gets a TEOS10 object without further work.
KindObject kindObject(DRVDVART::VarType type)
{
    if (type == DRVDVART::DYNHEIGHT || type == DRVDVART::BVFREQU || type == DRVDVART::POTVORTICITY
        || (type >= DRVDVART::TEOS_ABSSAL && type <= DRVDVART::TEOS_SPICINESS2))
        return KindObject::Teos10;
    if (isTraceGasKind(type))
        return KindObject::History;
    if (isTimeVariableKind(type))
        return KindObject::DateTime;
    switch (type) {
    case DRVDVART::MACRO:
    case DRVDVART::EXPRESSION:
        return KindObject::Macro;
    case DRVDVART::PATCHES:
        return KindObject::Patches;
    case DRVDVART::DIFFREF:
        return KindObject::Field;
    case DRVDVART::GAMMA_N:
        return KindObject::NeutralDensity;
    case DRVDVART::STRINGID:
        return KindObject::StringIds;
    case DRVDVART::LONGITUDE:
    case DRVDVART::CRUISENO:
    case DRVDVART::SDNAGGREGATEDVAR:
    case DRVDVART::SECTION_COORDINATE:
        return KindObject::Borrowed;
    default:
        return KindObject::None;
    }
}

// The pointer carries no type, so type must be the kind the object was made for; another kind
// would delete it as the wrong class.
void releaseKindObject(DRVDVART::VarType type, void* object)
{
    if (!object)
        return;
    switch (kindObject(type)) {
    case KindObject::Teos10:
        delete static_cast<TEOS10*>(object);
        break;
    case KindObject::History:
        delete static_cast<RNSHistory*>(object);
        break;
    case KindObject::Macro:
        delete static_cast<RMacro*>(object);
        break;
    // The list holds plain pointers, so the patches are deleted before the list that names them.
    case KindObject::Patches: {
        auto* patches = static_cast<QList<RPatch*>*>(object);
        qDeleteAll(*patches);
        delete patches;
        break;
    }
    case KindObject::Field:
        delete static_cast<RField*>(object);
        break;
    case KindObject::NeutralDensity: {
        auto* data = static_cast<GAMMA_N_INFO*>(object);
        // NDclose needs the structure still alive, so it runs before the delete.
        NDclose(data);
        delete data;
        break;
    }
    case KindObject::DateTime:
        delete static_cast<RDateTime*>(object);
        break;
    case KindObject::StringIds:
        delete static_cast<StringIdMap*>(object);
        break;
    case KindObject::Borrowed:
    case KindObject::None:
        break;
    }
}

// For messages: at most 80 characters, native separators.
QString displayPath(const QString& path)
{
    return shortPath(path, 80, true);
}

// Sets entry i, growing the list with default values; false for a negative index.
template<typename T> bool setGrowing(QVector<T>& list, int i, const T& value)
{
    // Setting entry 3 of a list with one entry makes its size 4, with entries 1 and 2 at the
    // default value. A negative index changes nothing.
    if (i < 0)
        return false;
    if (i >= list.size())
        list.resize(i + 1);
    list[i] = value;
    return true;
}

} // namespace

// The lists run in parallel by input slot, so they are emptied together. The scheme pointers refer
// to objects kept in schemeStore and must not outlive them.
void RDrvdInputs::clear()
{
    variables.clear();
    values.clear();
    errors.clear();
    flags.clear();
    schemes.clear();
    packed.clear();
    schemeStore.clear();
    flagSources.clear();
}

// A slot handed over as packed values has a null entry here and so counts as having no values. A
// count of 0 gives true.
bool RDrvdInputs::hasValues(int count) const
{
    if (values.size() < count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!values.at(i))
            return false;
    return true;
}

RDrvdVariable::RDrvdVariable(QEL::Status& status, QString& message, RCollection* collection, const QString& name,
                             const QString& units, DRVDVART::VarType type, int decimalCount,
                             const QVector<int>& inputVarIDs, const QVector<int>& iParams,
                             const QVector<double>& fParams, const QVector<QString>& sParams, void* object)
    : QELVariable(name, units, QELVariable::DERIVED, decimalCount, QELVariable::DOUBLE, 8, QELQualityFlagSet::QEL),
      coll(collection), kind(type), inputIds(inputVarIDs), intParams(iParams), floatParams(fParams), textParams(sParams)
{
    message.clear();
    // This status stands only for kind NONE, which returns below; for other kinds buildKindObject
    // sets its own.
    status = QEL::VarNotFound;
    // The older carbonate kinds may come without settings. Each list is filled only when it is
    // empty, so parameters given by the caller stay as they are.
    if (isOlderCarbonateKind(kind)) {
        if (intParams.isEmpty())
            intParams = {3, 0};
        if (floatParams.isEmpty())
            floatParams = {QEL::missDOUBLE, QEL::missDOUBLE};
    }
    if (kind == DRVDVART::NONE)
        return;
    buildKindObject(status, message, object);
}

// Expects an empty pointer list, since append must put the object at index 0. An object is stored
// even when its loading failed, so that the destructor releases it when the caller deletes the
// variable.
void RDrvdVariable::buildKindObject(QEL::Status& status, QString& message, void* object)
{
    status = QEL::NoErr;
    switch (kindObject(kind)) {
    case KindObject::Teos10:
        vPointers.append(new TEOS10);
        return;
    case KindObject::History: {
        const QString path = sParam(0, QString());
        auto* history = new RNSHistory(path.toLocal8Bit().constData());
        vPointers.append(history);
        // A history without rows is the sign that the file could not be used.
        if (history->rowCount() < 1) {
            message = QStringLiteral("Could not load trace gas data:\n\n%1").arg(displayPath(path));
            status = QEL::VarNotFound;
        }
        return;
    }
    case KindObject::Macro: {
        QEL::Status macroStatus = QEL::NoErr;
        // The macro receives this variable while its constructor still runs; the kind, inputs and
        // parameters are already set by then.
        vPointers.append(new RMacro(this, macroStatus, message));
        status = macroStatus;
        return;
    }
    case KindObject::Patches:
    case KindObject::Borrowed:
        // CRUISENO borrows the collection itself and ignores the object argument.
        vPointers.append(kind == DRVDVART::CRUISENO ? coll : object);
        return;
    case KindObject::Field: {
        // The empty field must be stored first, because loadReferenceData fetches it through
        // vPointer(0).
        vPointers.append(new RField);
        const QString folder = sParam(0, QString());
        // The two texts are joined without a separator, so the folder must end with one. The field
        // is read only when liesBelow accepts the result.
        const QString path = folder + sParam(1, QString());
        status = liesBelow(path, folder) ? loadReferenceData(path) : QEL::FileReadErr;
        if (status != QEL::NoErr)
            message = QStringLiteral("Could not load reference data:\n\n%1").arg(displayPath(path));
        return;
    }
    case KindObject::NeutralDensity: {
        const QString dir = sParam(0, QString());
        GAMMA_N_INFO* data = NDgammanInfo(dir);
        vPointers.append(data);
        if (!data) {
            message = QStringLiteral("Could not load neutral density support files from:\n\n%1").arg(displayPath(dir));
            status = QEL::VarNotFound;
        }
        return;
    }
    case KindObject::DateTime: {
        // The reference starts at 1 January of year 0 and is then set from the name and units of
        // input 0, if there is one.
        auto* reference = new RDateTime(0, 1, 1, 0, 0, 0.0);
        if (const QELVariable* input = inputVar(0))
            reference->setDateTime(input->nameLabel(false), input->unitLabel(false));
        vPointers.append(reference);
        return;
    }
    case KindObject::StringIds: {
        QMap<QString, int> texts;
        if (coll) {
            // 0 names a meta variable; any other value a data variable.
            const int id = iParam(0, QEL::missINT32);
            texts = iParam(1, 1) == 0 ? coll->metaVarStringValues(id, nullptr, -1)
                                      : coll->dataVarStringValues(id, nullptr, -1);
        }
        // A missing collection ends here too, as it leaves the map empty. Nothing has been stored
        // yet, so the pointer list stays empty.
        if (texts.isEmpty()) {
            message = QStringLiteral("No string values found.");
            status = QEL::VarNotFound;
            return;
        }
        auto* ids = new StringIdMap;
        int number = 0;
        // QMap runs in key order, so the texts are numbered from 1 in sorted order: "A", "B" and
        // "C" get 1, 2 and 3, whatever values the collection's map held.
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            ids->insert(it.key(), ++number);
        vPointers.append(ids);
        return;
    }
    case KindObject::None:
        if (kind == DRVDVART::LATITUDE)
            inputIds.clear();
        return;
    }
}

// The kind starts as NONE with no pointers, so the release at the start of setDrvdProperties finds
// nothing to delete.
RDrvdVariable::RDrvdVariable(const RDrvdVariable& other, RCollection* collection)
    : QELVariable(other), coll(nullptr), kind(DRVDVART::NONE)
{
    setDrvdProperties(other, collection);
}

RDrvdVariable::~RDrvdVariable()
{
    clearVPointers();
}

// The clone keeps the collection of this variable and gets a kind object of its own, unless that
// object is borrowed.
QELVariable* RDrvdVariable::createClone() const
{
    return new RDrvdVariable(*this, nullptr);
}

bool RDrvdVariable::isLatitude() const
{
    if (kind == DRVDVART::LATITUDE || QELVariable::isLatitude())
        return true;
    // A section coordinate counts as latitude when its borrowed section runs along latitude;
    // without a section the answer is false.
    const auto* section = kind == DRVDVART::SECTION_COORDINATE ? static_cast<RSection*>(vPointer(0)) : nullptr;
    return section && section->coordinateKind == RSection::Latitude;
}

bool RDrvdVariable::isLongitude() const
{
    if (kind == DRVDVART::LONGITUDE || QELVariable::isLongitude())
        return true;
    const auto* section = kind == DRVDVART::SECTION_COORDINATE ? static_cast<RSection*>(vPointer(0)) : nullptr;
    return section && section->coordinateKind == RSection::Longitude;
}

void RDrvdVariable::setProperties(const QELVariable& other)
{
    if (&other == this)
        return;
    QELVariable::setProperties(other);
    setDrvdProperties(other, nullptr);
}

void RDrvdVariable::setDrvdProperties(const QELVariable& other, RCollection* collection)
{
    if (&other == this)
        return;
    // Must come before the kind is overwritten, since the old kind tells how to delete the old
    // object.
    clearVPointers();
    const auto* source = other.isDerived() ? dynamic_cast<const RDrvdVariable*>(&other) : nullptr;
    // A source that is not a derived variable leaves this one invalid instead of half copied.
    if (!source) {
        setInvalid();
        return;
    }
    coll = collection ? collection : source->coll;
    kind = source->kind;
    // Relies on the kind set just above, while the parameter lists are still the old ones.
    copyKindObject(*source);
    inputIds = source->inputIds;
    intParams = source->intParams;
    floatParams = source->floatParams;
    textParams = source->textParams;
    // Input ids have meaning only within one collection, so a change of collection looks the
    // inputs up again and rewrites inputIds. With the same collection the ids are taken over
    // unchecked.
    if (coll != source->coll && !validateInputVars(coll, kind, intParams, inputIds, true, source->coll))
        setInvalid();
}

// The old object must already be released, so that the append fills index 0. If the source has no
// object, most groups get an empty one, but a date stays null.
void RDrvdVariable::copyKindObject(const RDrvdVariable& other)
{
    void* object = other.vPointer(0);
    switch (kindObject(kind)) {
    case KindObject::Teos10:
        vPointers.append(new TEOS10);
        break;
    case KindObject::History:
        vPointers.append(object ? new RNSHistory(*static_cast<RNSHistory*>(object)) : new RNSHistory);
        break;
    case KindObject::Macro:
        vPointers.append(object ? new RMacro(*static_cast<RMacro*>(object)) : new RMacro);
        break;
    case KindObject::Patches: {
        auto* patches = new QList<RPatch*>;
        if (object)
            for (const RPatch* patch : *static_cast<QList<RPatch*>*>(object))
                patches->append(new RPatch(*patch));
        vPointers.append(patches);
        break;
    }
    case KindObject::Field:
        vPointers.append(object ? new RField(*static_cast<RField*>(object)) : new RField);
        break;
    case KindObject::NeutralDensity:
        // The data are loaded again, not copied. The folder comes from other because this variable
        // has not taken over its text parameters yet.
        vPointers.append(NDgammanInfo(other.sParam(0, QString())));
        break;
    case KindObject::DateTime:
        vPointers.append(object ? new RDateTime(*static_cast<RDateTime*>(object)) : nullptr);
        break;
    case KindObject::StringIds:
        vPointers.append(object ? new StringIdMap(*static_cast<StringIdMap*>(object)) : new StringIdMap);
        break;
    case KindObject::Borrowed:
        // Both variables point to the same object, which neither of them deletes.
        vPointers.append(object);
        break;
    case KindObject::None:
        break;
    }
}

// Only index 0 is released; pointers stored at higher indexes are dropped without a delete.
void RDrvdVariable::clearVPointers()
{
    if (!vPointers.isEmpty())
        releaseKindObject(kind, vPointers.first());
    vPointers.clear();
}

void RDrvdVariable::setInvalid()
{
    // Has to run before the kind becomes NONE, for which releaseKindObject deletes nothing.
    clearVPointers();
    coll = nullptr;
    kind = DRVDVART::NONE;
    inputIds.clear();
    intParams.clear();
    floatParams.clear();
    textParams.clear();
}

// Kinds not listed count as sample by sample, so a new kind that reads neighbouring samples must
// be added here.
bool RDrvdVariable::isSampleBySampleDerived() const
{
    switch (kind) {
    case DRVDVART::DYNHEIGHT:
    case DRVDVART::BVFREQU:
    case DRVDVART::DERIVATIVE:
    case DRVDVART::INTEGRAL:
    case DRVDVART::DERIVATIVE2:
    case DRVDVART::TEOS_TURNERANGLE:
    case DRVDVART::TEOS_STABILITYRATIO:
        return false;
    default:
        return true;
    }
}

QEL::Status RDrvdVariable::loadReferenceData(const QString& path)
{
    auto* field = kind == DRVDVART::DIFFREF ? static_cast<RField*>(vPointer(0)) : nullptr;
    // Points, layout and grid; a field without a grid cannot be looked up and fails as well.
    if (!field || field->loadReferenceField(path) <= 0)
        return QEL::FileReadErr;

    // Zeros are stored first, so a missing or unreadable "map.prj" leaves no values from an
    // earlier load.
    setIParam(0, 0);
    setFParam(0, 0.0);
    QString dir, fileName;
    decomposePath(path, dir, fileName);
    QFile projection(dir + QStringLiteral("map.prj"));
    if (projection.open(QIODevice::ReadOnly)) {
        // Whitespace runs become single spaces before the split, so "3   45.5" gives 3 and 45.5.
        // Both numbers must parse: "3" alone keeps the two zeros.
        const QList<QByteArray> fields = projection.read(200).simplified().split(' ');
        bool okInt = false, okReal = false;
        const int integer = fields.value(0).toInt(&okInt);
        const double real = fields.size() > 1 ? fields.at(1).toDouble(&okReal) : 0.0;
        if (okInt && okReal) {
            setIParam(0, integer);
            setFParam(0, real);
        }
    }

    // The compared variable is the third input, index 2. Without it the load reports VarNotFound,
    // although the field and the projection values are already in place.
    const QELVariable* compared = coll && inputIds.size() >= 3 ? inputVar(2) : nullptr;
    if (!compared)
        return QEL::VarNotFound;
    QString folder = sParam(0, QString());
    // Trailing separators must go, or fileName would be empty. The name is then cut at its first
    // dot: the folder "/ref/Atlas.v2/" gives "Atlas".
    while (folder.endsWith('/') || folder.endsWith('\\'))
        folder.chop(1);
    QString reference = QFileInfo(folder).fileName();
    const int dot = reference.indexOf('.');
    if (dot >= 0)
        reference.truncate(dot);
    // The name and units are set last, because setIParam and setFParam above rebuild the labels
    // and would overwrite them.
    setUnits(compared->unitLabel(false));
    setName(QStringLiteral("%1 - (Ref=%2)").arg(compared->nameLabel(false), reference));
    return QEL::NoErr;
}

int RDrvdVariable::inputVarID(int i) const
{
    return i >= 0 && i < inputIds.size() ? inputIds.at(i) : -1;
}

QELVariable* RDrvdVariable::inputVar(int i) const
{
    const int id = inputVarID(i);
    // A negative id, whether stored or returned for a slot outside the list, gives null without
    // asking the collection.
    return coll && id >= 0 ? coll->dataVar(id) : nullptr;
}

// An id is not entered twice, so the returned index may point to an earlier slot.
int RDrvdVariable::appendInputVar(int id)
{
    const int index = inputIds.indexOf(id);
    if (index >= 0)
        return index;
    inputIds.append(id);
    return inputIds.size() - 1;
}

void RDrvdVariable::setInputVar(int i, int id)
{
    setGrowing(inputIds, i, id);
}

bool RDrvdVariable::removeInputVar(int i)
{
    if (i < 0 || i >= inputIds.size())
        return false;
    // The later inputs move down one slot, so indexes held by a caller and roles tied to a
    // position shift with them.
    inputIds.remove(i);
    return true;
}

// The default serves only an index outside the list; a stored value comes back as it is, even a
// missing-value mark.
int RDrvdVariable::iParam(int i, int dflt) const
{
    return i >= 0 && i < intParams.size() ? intParams.at(i) : dflt;
}

double RDrvdVariable::fParam(int i, double dflt) const
{
    return i >= 0 && i < floatParams.size() ? floatParams.at(i) : dflt;
}

QString RDrvdVariable::sParam(int i, const QString& dflt) const
{
    return i >= 0 && i < textParams.size() ? textParams.at(i) : dflt;
}

void RDrvdVariable::setIParam(int i, int value)
{
    // A negative index stores nothing, and the labels are then not rebuilt.
    if (setGrowing(intParams, i, value))
        updateLabels();
}

void RDrvdVariable::setFParam(int i, double value)
{
    if (setGrowing(floatParams, i, value))
        updateLabels();
}

void RDrvdVariable::setSParam(int i, const QString& value)
{
    setGrowing(textParams, i, value);
}

void* RDrvdVariable::vPointer(int i) const
{
    return i >= 0 && i < vPointers.size() ? vPointers.at(i) : nullptr;
}

// A pointer put at index 0 is later released according to the kind, so for an owning kind the
// variable takes over the object.
void RDrvdVariable::setVPointer(int i, void* p)
{
    setGrowing(vPointers, i, p);
}

// The group check keeps the cast valid: only MACRO and EXPRESSION store an RMacro at index 0.
RMacro* RDrvdVariable::macro() const
{
    return kindObject(kind) == KindObject::Macro ? static_cast<RMacro*>(vPointer(0)) : nullptr;
}

// The list stays owned by this variable, and the pointer is no longer valid after clearVPointers
// or setInvalid.
QList<RPatch*>* RDrvdVariable::patchesList() const
{
    return kind == DRVDVART::PATCHES ? static_cast<QList<RPatch*>*>(vPointer(0)) : nullptr;
}
