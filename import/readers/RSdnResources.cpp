/*
 * Sets up and frees the static state the SeaDataNet readers share, and holds the helpers that work
 * on it. createSdnResources fills the label lists, the import settings, the CSV content and a set
 * of prototype meta variables; readers then clone the prototypes and look up codes, names and
 * collection properties until deleteSdnResources drops it all. The lookups go by the vocabulary
 * codes kept in a variable's comment label. updateSdnCollectionInfo uses the same codes to merge
 * one file's variables into a collection, renaming variables where names and codes disagree.
 */
#include "import/readers/RSdnResources.h"

#include "collection/QELCollection.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELCompositeLabel.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVarPtrList.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RFileReader.h"
#include "import/RImportVariable.h"
#include "import/netcdf/RNcFileReader.h"
#include "import/readers/RSdnCsvContent.h"
#include "import/readers/RSdnImportSettings.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/RMessageList.h"

#include <QFile>
#include <QTextStream>

namespace {

const QString settingsName = QStringLiteral("import/sdn_import_settings.xml");
const QString csvSettingsName = QStringLiteral("import/sdn_csv_settings.txt");
const QString timeIsoCode = QStringLiteral("SDN:P01::DTUT8601");
const QString julianDateCode = QStringLiteral("SDN:P01::CJDY1101");

// A primary variable whose first code is in this list is accepted by validatePrimaryVariable
// without a look at its label. Codes are compared whole and case-sensitively.
const char* const verticalCodes[]
    = {"SDN:P01::MINWDIST", "SDN:P01::MAXWDIST", "SDN:P01::MODLVLID", "SDN:P01::COREDIST", "SDN:P01::DISTTRAP",
       "SDN:P01::DISTTOBD", "SDN:P01::MINCDIST", "SDN:P01::MAXCDIST", "SDN:P01::DISTTRAN", "SDN:P01::DTRANSTR",
       "SDN:P01::DTRANSTP", "SDN:P01::DEPHPRST", "SDN:P01::DEPHPREN", "SDN:P01::PRSDCT01", "SDN:P01::DEPHPM01",
       "SDN:P01::HBINAA01", "SDN:P01::DBINAW01", "SDN:P01::DEPHCV01", "SDN:P01::DEPHTC01", "SDN:P01::DEPHWO01",
       "SDN:P01::CAPBSS01", "SDN:P01::CAPBZZ01", "SDN:P01::PRESPR01", "SDN:P01::DEPHPR01", "SDN:P01::PRESCX01",
       "SDN:P01::DBINAA01", "SDN:P01::AHINWI01", "SDN:P01::AHSLZZ01", "SDN:P01::ADEPWI01", "SDN:P01::ADEPZZ01",
       "SDN:P01::AHGTZZ01", "SDN:P01::AHSFZZ01", "SDN:P01::MINDPCDI"};

// Whatever the settings files say, these three keep the names the readers rely on.
const char* const forcedLabels[][2] = {
    {"SDN:P01::DTUT8601", "time_ISO8601"},
    {"SDN:P01::CJDY1101", "Chronological Julian Date"},
    {"SDN:P06::TISO", "years since 0000-01-01"},
};

} // namespace

// May be called again to switch folders, since it first drops the earlier state. The settings
// names are appended to the folders as they are, so each folder must bring its own closing
// separator.
void RSdnResources::createSdnResources(const QString& includeDir, const QString& userDir)
{
    // The lists below are appended to and the pointers overwritten, so without this a second call
    // would double the lists and leak the objects.
    deleteSdnResources();
    includeFolder = includeDir;
    userFolder = userDir;
    RNcFileReader::createNcResources();
    sdnQfSet = new QELQualityFlagSet(QELQualityFlagSet::SEADATANET);
    for (const char* code : verticalCodes)
        verticalProfileCodes << QString::fromLatin1(code);
    // Names and labels run in parallel and in column order. The text reader compares its columns
    // with the labels by index, so an entry moved or added in one list must be moved or added in
    // the other and matched there.
    stdMetaVarNames
        = QStringList {"Cruise",       "Station",   "Type",      "yyyy-mm-ddThh:mm:ss.sss", "Longitude", "Latitude",
                       "LOCAL_CDI_ID", "EDMO_code", "Bot. Depth"};
    stdMetaVarLabels = QStringList {"Cruise",
                                    "Station",
                                    "Type",
                                    "yyyy-mm-ddThh:mm:ss.sss",
                                    "Longitude [degrees_east]",
                                    "Latitude [degrees_north]",
                                    "LOCAL_CDI_ID",
                                    "EDMO_code",
                                    "Bot. Depth [m]"};
    impSettings = new RSdnImportSettings;
    // The include folder's file comes first, the user's second, and the forced names only after
    // both, so no file is read that could follow them.
    impSettings->load(includeDir + settingsName);
    impSettings->load(userDir + settingsName);
    for (const auto& forced : forcedLabels)
        impSettings->insertCodeMapping(QString::fromLatin1(forced[0]), QString::fromLatin1(forced[1]), true);
    csvContent = new RSdnCsvContent;

    const RMetaVarInfoSet catalogue(RMetaVarInfoSet::Optional);
    for (QELVariable::VarType type :
         {QELVariable::METASDNINSTRUMENTINFO, QELVariable::METASDNP01CODES, QELVariable::METAREFERENCE}) {
        QELVariable* v = catalogue.firstMetaVariableOf(type);
        if (!v)
            continue;
        // The flag scheme has to be set before the next line, because the prototype is built from
        // v as it is then.
        v->setQFSet(QELQualityFlagSet::SEADATANET);
        extMetaVars << new RImportVariable(*v);
        // The catalogue hands out an object that belongs to the caller; the prototype is separate
        // and lives on in extMetaVars.
        delete v;
    }
    loadCsvColumnSettings(includeDir + csvSettingsName);
}

// Adds one prototype meta variable per non-blank line, behind those already in extMetaVars. The
// matching entry in csvMetaVarLabels tells the CSV content which column to look for.
void RSdnResources::loadCsvColumnSettings(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened adds no columns and gives no message; the prototypes made
    // before it stay usable.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QELCompositeLabel label(line);
        QELVariable::VarType varType;
        QELVariable::ValueType valueType;
        int byteSize, decimals;
        QELQualityFlagSet::QFSetID scheme;
        bool primary;
        // Fills all six values, which are uninitialised until here, so that a line without
        // qualifiers has a full set and one with qualifiers starts from the defaults.
        QELCompositeLabel::defaultVarProperties(varType, valueType, byteSize, decimals, scheme, primary);
        const QString qualifiers = label.qualifierLabel();
        if (!qualifiers.isEmpty())
            QELCompositeLabel::varProperties(qualifiers, varType, valueType, byteSize, decimals, scheme, primary);
        // Value type, byte size and decimals come from the line. The variable is METABASIC with
        // SEADATANET flags whatever the qualifiers say.
        auto* v = new RImportVariable(label.nameLabel(), label.unitLabel(), decimals, QELVariable::METABASIC, valueType,
                                      byteSize, QELQualityFlagSet::SEADATANET, QString());
        // The third origin is the index its label is about to get, so it must be taken before the
        // append below: the first line gets 0, the second 1.
        v->setOrigin(-1, -1, csvMetaVarLabels.size(), -1);
        extMetaVars << v;
        // The label is the text before the first colon, or the whole line when it has none.
        csvMetaVarLabels << line.section(QLatin1Char(':'), 0, 0);
    }
}

// Does no harm when nothing was created. The pointers are nulled because settings() and the
// readers test them, and a reference got earlier from settings() is dead after this call.
void RSdnResources::deleteSdnResources()
{
    delete sdnQfSet;
    sdnQfSet = nullptr;
    verticalProfileCodes.clear();
    stdMetaVarNames.clear();
    stdMetaVarLabels.clear();
    delete impSettings;
    impSettings = nullptr;
    delete csvContent;
    csvContent = nullptr;
    // qDeleteAll frees the objects but leaves their pointers in the list, hence the clear that
    // follows.
    qDeleteAll(extMetaVars);
    extMetaVars.clear();
    csvMetaVarLabels.clear();
    includeFolder.clear();
    userFolder.clear();
    RNcFileReader::deleteNcResources();
}

// Falls back to an empty settings object that lives until the program ends, so callers need no
// null test.
const RSdnImportSettings& RSdnResources::settings()
{
    static const RSdnImportSettings none;
    return impSettings ? *impSettings : none;
}

// Gives the first matching code, or an empty string for a null variable or no match. For "P01" the
// marker is ":P01:", which is found in "SDN:P01::CJDY1101"; the colons keep a longer list name
// such as "P011" from matching.
QString RSdnResources::extractedCodeFor(const QELVariable* variable, const QString& listName)
{
    if (!variable)
        return QString();
    // The list names hold no wildcard characters, so "*:<list>:*" is a containment test.
    const QString marker = QLatin1Char(':') + listName + QLatin1Char(':');
    for (const QString& code : variable->codeListFromCommentLabel())
        if (code.contains(marker))
            return code;
    return QString();
}

QStringList RSdnResources::extractedCodes(const QELVariable* variable)
{
    return variable ? variable->codeListFromCommentLabel() : QStringList();
}

// Looks the properties up by P01 code and name. The callers take index 0 as collection name, 1 as
// data field and 2 as data type. An empty result still splits into one empty string, so they read
// with value(), which also covers missing parts.
QStringList RSdnResources::collectionProperties(const QELVariable* variable)
{
    const QString code = extractedCodeFor(variable, QStringLiteral("P01"));
    const QString name = variable ? variable->nameLabel() : QString();
    return settings().collProps(code, name).split(QLatin1Char(','));
}

QString RSdnResources::targetCollectionName(const QELVariable* variable, const QString& defaultName)
{
    if (!variable)
        return defaultName;
    // The name may come from a file: it must stay one name inside the output folder.
    QString name = collectionProperties(variable).value(0);
    validateFileName(name);
    // A name such as ".data" becomes "_data".
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}

// Only the first code decides. A known time code with an unexpected label still passes, with a
// warning; a null variable has an empty code and ends in the error. The messages may be null.
bool RSdnResources::validatePrimaryVariable(const QELVariable* variable, RMessageList* messages)
{
    const QString code = variable ? variable->codeListFromCommentLabel().value(0) : QString();
    const QString label = variable ? variable->fullLabel(false, false) : QString();
    if (verticalProfileCodes.contains(code))
        return true;
    const auto warnLabel = [&](const QString& expected) {
        if (messages)
            messages->appendWarningMsg(RFileReader::msgUPRIMVL.arg(expected, label));
    };
    if (code == timeIsoCode) {
        // Here only the start of the label counts, so units may follow; the Julian date below must
        // match in full, units included.
        if (!label.startsWith(QLatin1String("time_ISO8601")))
            warnLabel(QStringLiteral("time_ISO8601"));
        return true;
    }
    if (code == julianDateCode) {
        if (label != QLatin1String("Chronological Julian Date [days]"))
            warnLabel(QStringLiteral("Chronological Julian Date [days]"));
        return true;
    }
    if (code == QLatin1String("SDN:P01::SAMPID01"))
        return true;
    if (messages)
        messages->appendErrorMsg(RFileReader::msgUPRIMVC.arg(code, label));
    return false;
}

// Merges by name and units first, by codes second. Say both sides have a variable of one name and
// units but different codes: if another target variable has the source's codes, the source
// variable takes that one's name and units; otherwise it gets a unique name and is added as new.
// The source's own variables are changed on the way, and with them the reader's import variables.
void RSdnResources::updateSdnCollectionInfo(QELCollectionInfo* target, const QELCollectionInfo* source,
                                            RFileReader* reader)
{
    if (!target || !source)
        return;
    RFileReader::updateCollectionInfoMetaVars(target, source);
    const QELVarPtrList sourceVars = source->dataVars();
    for (int i = 0; i < sourceVars.size(); ++i) {
        QELVariable* v = sourceVars.at(i);
        // Fetched anew on each pass, because the appends below extend the target and later
        // variables must be compared with those too.
        const QELVarPtrList targetVars = target->dataVars();
        QELVariable* found = targetVars.var(v->nameLabel(), v->unitLabel(), Qt::CaseSensitive);
        if (!found) {
            target->appendDataVar(v->createClone());
            continue;
        }
        const QString codes = v->codesFromCommentLabel();
        // The primary variable is never renamed or added twice: with equal name and units its
        // codes are merged even when they differ.
        if (i == source->primaryVarID() || found->compareCodes(codes)) {
            found->appendCodesInCommentLabel(codes);
            continue;
        }
        // Looked up while v still has its old name and units.
        RImportVariable* importVar = reader ? reader->findImportVarByVar(v) : nullptr;
        // Without codes of its own the variable cannot be told to be any other.
        QELVariable* sameCodes = codes.isEmpty() ? nullptr : targetVars.varFromCodes(codes);
        if (sameCodes) {
            const QString name = sameCodes->nameLabel(), units = sameCodes->unitLabel();
            v->setName(name);
            v->setUnits(units);
            if (importVar) {
                importVar->setName(name);
                importVar->setUnits(units);
            }
            continue;
        }
        const QString name = uniqueString(v->nameLabel(), targetVars.nameLabels());
        v->setName(name);
        if (importVar)
            importVar->setName(name);
        // The target gets its own copy, as v remains with the source.
        target->appendDataVar(v->createClone());
    }
}

// Appends clones, so each reader can change or delete its variables while the prototypes stay
// whole for the next one. Returns how many were added.
int RSdnResources::createExtendedImportMetaVariables(QList<RImportVariable*>& vars)
{
    int count = 0;
    for (const RImportVariable* v : qAsConst(extMetaVars)) {
        if (RImportVariable* clone = v->createClone()) {
            vars << clone;
            ++count;
        }
    }
    return count;
}

// Takes the default flag of the source's scheme and maps it to the target's. Without a source the
// target's own scheme serves for both, so target must not be null.
char RSdnResources::extendedMetaFlag(const RImportVariable* source, const QELVariable* target)
{
    const QELQualityFlagSet scheme = source ? source->qfSet() : target->qfSet();
    return scheme.mapTo(scheme.defaultQfVal(false), target->qfSet());
}

void RSdnResources::prefixMessages(RMessageList* messages, const QString& edmoCode, const QString& localCdiId,
                                   const QString& descriptor)
{
    if (!messages)
        return;
    const QString dash = QStringLiteral("-");
    // With both codes empty the prefix is "-", "-" and the descriptor, each followed by a tab. The
    // three texts go into one arg() call, so a "%2" inside a code is not taken for a place marker.
    messages->prefixLastMessages(
        QStringLiteral("%1\t%2\t%3\t")
            .arg(edmoCode.isEmpty() ? dash : edmoCode, localCdiId.isEmpty() ? dash : localCdiId, descriptor));
}
