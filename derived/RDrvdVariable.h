#pragma once

#include "util/QEL.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "collops/RKeyVarInfo.h"
#include "science/OceanCarbonateSystem.h"
#include "util/RMemArea.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class RCollection;
class RMacro;
class RPatch;
class RStation;

// Kinds of derived variables. View documents store a kind by its number: never renumber.
namespace DRVDVART {
Q_NAMESPACE

// Fixed to int: a kind read from a file may hold any number, and must still be a value.
enum VarType : int {
    NONE = -1,
    PRESSURE = 0,
    POTTEMP = 1,
    POTDENSITY = 2,
    DYNHEIGHT = 3,
    BVFREQU = 4,
    SOUNDVEL = 5,
    OXYSATUR = 6,
    CFC11SATUR = 7,
    CFC12SATUR = 8,
    RATIO = 9,
    DERIVATIVE = 10,
    INTEGRAL = 11,
    MACRO = 12,
    TIME = 13,
    DAYOFYEAR = 14,
    LONGITUDE = 15,
    LATITUDE = 16,
    PATCHES = 17,
    DIFFREF = 18,
    PH_TCO2TALK = 19,
    PCO2_TCO2TALK = 20,
    CO2_TCO2TALK = 21,
    HCO3_TCO2TALK = 22,
    CO3_TCO2TALK = 23,
    CFC10SATUR = 24,
    CFC113SATUR = 25,
    CH4SATUR = 26,
    CFC11PPRESS = 27,
    CFC12PPRESS = 28,
    CFC10PPRESS = 29,
    CFC113PPRESS = 30,
    CH4PPRESS = 31,
    SF6SATUR = 32,
    SF6PPRESS = 33,
    DEPTH = 40,
    STATIONNO = 41,
    TFREEZING = 42,
    SPECIFICHEAT = 43,
    GAMMA_N = 44,
    EXPRESSION = 45,
    CRUISENO = 46,
    INSITUTEMP = 47,
    TIMEVAR = 48,
    DAYOFYEARVAR = 49,
    DERIVATIVE2 = 50,
    QUALITYFLAG = 51,
    POTVORTICITY = 60,
    AOU = 61,
    INSITUDENSITY = 62,
    DAYOFMONTH = 63,
    DAYOFMONTHVAR = 64,
    MONTHOFYEAR = 65,
    MONTHOFYEARVAR = 66,
    YEAR = 67,
    YEARVAR = 68,
    FCO2_TCO2TALK = 69,
    OMEGAC_TCO2TALK = 70,
    OMEGAA_TCO2TALK = 71,
    REVELLEFAC_TCO2TALK = 72,
    SPECIFICVOLANOM = 73,
    METAVARVALUE = 74,
    SPICINESS = 75,
    ADTG = 76,
    DAYTIME = 80,
    DAYTIMEVAR = 81,
    DAYOFWEEK = 82,
    DAYOFWEEKVAR = 83,
    CO2_ANYP = 84,
    CO3_ANYP = 85,
    FCO2_ANYP = 86,
    HCO3_ANYP = 87,
    OMEGAC_ANYP = 88,
    OMEGAA_ANYP = 89,
    PCO2_ANYP = 90,
    PH_ANYP = 91,
    REVELLEFAC_ANYP = 92,
    TCO2_ANYP = 93,
    TALK_ANYP = 94,
    FCO2_PCO2 = 95,
    PCO2_FCO2 = 96,
    TEOS_ABSSAL = 101,
    TEOS_REFSAL = 102,
    TEOS_PRESAL = 103,
    TEOS_POTTEMP = 104,
    TEOS_CONSTEMP = 105,
    TEOS_INSITUDENSITY = 106,
    TEOS_POTDENSITY = 107,
    TEOS_SOUNDVEL = 108,
    TEOS_TFREEZING = 109,
    TEOS_PRESSURE = 110,
    TEOS_DEPTH = 111,
    TEOS_SPECIFICHEAT = 112,
    TEOS_SPECIFICVOLANOM = 113,
    TEOS_ADIABATICLAPSERATE = 114,
    TEOS_EXPANSIONCOEFF = 115,
    TEOS_CONTRACTIONCOEFF = 116,
    TEOS_ISENTROPICCOMPRESS = 117,
    TEOS_CONDFROMPSAL = 118,
    TEOS_CABBELINGCOEFF = 119,
    TEOS_THERMOBARICCOEFF = 120,
    TEOS_PSALFROMCOND = 121,
    TEOS_SPECIFICENTHALPY = 122,
    TEOS_DYNAMICENTHALPY = 123,
    TEOS_INTERNALENERGY = 124,
    TEOS_ENTROPY = 125,
    TEOS_MELTINGENTHALPY = 126,
    TEOS_EVAPENTHALPY = 127,
    TEOS_BRINEABSSAL = 128,
    TEOS_INSITUTEMPFROMCT = 129,
    TEOS_PSALFROMABSSAL = 130,
    TEOS_TURNERANGLE = 131,
    TEOS_STABILITYRATIO = 132,
    TEOS_SPICINESS0 = 133,
    TEOS_SPICINESS1 = 134,
    TEOS_SPICINESS2 = 135,
    AGGREGATEDVAR = 140,
    INTERPOLATEDVAR = 141,
    CONVERTEDVAR = 142,
    DATAERRORVAR = 143,
    SDNAGGREGATEDVAR = 144,
    STRINGID = 145,
    SECTION_COORDINATE = 200
};
Q_ENUM_NS(VarType)
} // namespace DRVDVART

// The reference value that a new derived variable asks the user for.
enum RefVar : int {
    RefIntegrationStart = 0,
    RefPressure = 1,
    RefSalinity = 2,
    RefTemperature = 3,
    RefDenominatorMinimum = 4
};

// One record of the catalogue of the kinds a user can add.
struct RDrvdVarInfo
{
    QString name; // label markup; also the first name of a new variable
    QString units; // empty where the units come from an input
    int minInputCount = 0; // inputs a legacy view record must name for the variable to be rebuilt
    int decimalCount = 0;
    int needsPressure = 0; // input 0 is the sample pressure or depth
    int needsTemperature = 0; // the next input is the temperature
    int needsSalinity = 0; // the next input is the practical salinity
    DRVDVART::VarType type = DRVDVART::NONE;
    // Role of the principal input, which follows the pressure, temperature and salinity; QEL::missINT32 for none.
    KeyVarID keyVarID = static_cast<KeyVarID>(QEL::missINT32);
};

// One input pair of the carbonate-system kinds; second is QEL::missINT32 for a single input.
struct OCSInputInfo
{
    const char* label;
    int first;
    int second;
};

// The inputs of one computation, one entry per input slot in input order; an empty slot
// (QEL::missINT32) has null entries everywhere.
struct RDrvdInputs
{
    QVector<QELVariable*> variables;
    QVector<double*> values;
    QVector<double*> errors;
    QVector<char*> flags;
    QVector<const QELQualityFlagSet*> schemes;
    // The station's packed values of a slot handed over as they lie (prepareInputs with packed inputs), its
    // values then null; null values here for every other slot.
    struct Packed
    {
        const char* values = nullptr;
        QELVariable::ValueType type = QELVariable::UNKNOWN;
        int byteSize = 0;
    };
    std::vector<Packed> packed;

    void clear();
    // Whether the first count slots all hold values.
    bool hasValues(int count) const;
    // RDrvdVariable::qfMaxGenericValue of a sample, from tables made once per computation.
    char combinedFlag(int sample) const;
    // The generic equivalent of one input's flag at a sample; QEL::missINT8 for a slot without flags.
    char genericFlag(int slot, int sample) const;

private:
    friend class RDrvdVariable;
    // Keeps the schemes the pointers above refer to.
    std::vector<std::unique_ptr<QELQualityFlagSet>> schemeStore;
    // The generic equivalents of each flagged input's characters, with its flags.
    std::vector<std::pair<const signed char*, const char*>> flagSources;
};

// A variable whose values are computed per station from other variables of its collection,
// following its kind. It owns its kind object (a TEOS-10 handle, an atmospheric history, a
// macro, patches, a reference field, neutral-density data, a reference date or a text map) at
// vPointer(0), or borrows it (the map, the collection, a flag scheme, the section).
class RDrvdVariable : public QELVariable
{
public:
    // status is NoErr on success; otherwise message may hold a text for the user and the caller
    // deletes the variable. object: the borrowed object of LONGITUDE, SDNAGGREGATEDVAR and
    // SECTION_COORDINATE, or the patch list of PATCHES (a new QList<RPatch*>, owned from now on).
    RDrvdVariable(QEL::Status& status, QString& message, RCollection* collection, const QString& name,
                  const QString& units, DRVDVART::VarType type, int decimalCount, const QVector<int>& inputVarIDs,
                  const QVector<int>& iParams, const QVector<double>& fParams, const QVector<QString>& sParams,
                  void* object);
    // A copy for collection (null: the other's); inputs that cannot be found there by label make it invalid.
    RDrvdVariable(const RDrvdVariable& other, RCollection* collection);
    RDrvdVariable& operator=(const RDrvdVariable&) = delete;
    ~RDrvdVariable() override;

    QELVariable* createClone() const override;
    // The name and bracketed units; withPrefix puts "drvd: " in front, clean then drops the markup.
    QString fullLabel(bool clean = false, bool withPrefix = false) const override;
    bool isDerived() const override { return true; }
    bool isLatitude() const override;
    bool isLongitude() const override;
    // The descriptor's properties, then the kind, lists and a kind object of its own.
    void setProperties(const QELVariable& other) override;
    void setDrvdProperties(const QELVariable& other, RCollection* collection);

    // Fills the station's value and flag arrays of this variable and records the data count;
    // the count, 0 when nothing was computed.
    virtual int calcValues(RStation* station, bool filtered);
    // Appends every input slot's entries; the station's sample count, 0 when the inputs cannot be had. With
    // packedInputs, a stored numeric input whose doubles the station has not made yet and that no filter
    // touches comes as its packed values instead (inputs.packed), for a kind that converts them block by block.
    int prepareInputs(RStation* station, bool filtered, RDrvdInputs& inputs, bool packedInputs = false) const;

    // False for the kinds whose value at a sample depends on other samples of the station.
    bool isSampleBySampleDerived() const;
    // "%1 = [ %2 ]" with the P01 codes of the inputs holding data at the station; empty for other kinds.
    QString p35ContributorP01Codes(RStation* station) const;
    // Rebuilds the name and units from the kind and parameters.
    void updateLabels();

    // Releases the owned kind object and empties the pointer list.
    void clearVPointers();
    // No collection, kind NONE, no inputs or parameters, no kind object.
    void setInvalid();
    // Reads the reference field of a base path and "map.prj" beside it; the name and units follow
    // the compared variable.
    QEL::Status loadReferenceData(const QString& path);

    RCollection* collection() const { return coll; }
    DRVDVART::VarType drvdType() const { return kind; }
    const QVector<int>& inputVarIDs() const { return inputIds; }
    // -1 outside the list.
    int inputVarID(int i) const;
    // The collection's data variable of input i; null without one.
    QELVariable* inputVar(int i) const;
    // The index of the id, appended when the list lacks it.
    int appendInputVar(int id);
    // Grows the list with zeros up to i.
    void setInputVar(int i, int id);
    bool removeInputVar(int i);

    int iParam(int i, int dflt) const;
    double fParam(int i, double dflt) const;
    QString sParam(int i, const QString& dflt) const;
    // The lists grow with zeros; the labels are rebuilt.
    void setIParam(int i, int value);
    void setFParam(int i, double value);
    // The list grows with empty texts; the labels stay.
    void setSParam(int i, const QString& value);
    const QVector<int>& iParams() const { return intParams; }
    const QVector<double>& fParams() const { return floatParams; }
    const QVector<QString>& sParams() const { return textParams; }
    // The kind object at index i; null outside the list.
    void* vPointer(int i) const;
    // Grows the list with nulls; the pointer replaced is not released.
    void setVPointer(int i, void* p);
    // Null for other kinds.
    RMacro* macro() const;
    QList<RPatch*>* patchesList() const;
    // Work memory of the computations, reused from station to station.
    RMemArea& workArea() { return memArea; }

    // The catalogue of the kinds a user can add, in menu order.
    static const QList<RDrvdVarInfo> drvdVarInfos;
    static const OCSInputInfo ocsInputInfo[ocsInputTypeCount];
    // The prompt of each reference value (RefVar).
    static const QMap<int, QString> refQueryStr;

    // The kind's record; for a kind without one a record of type NONE with empty texts.
    static RDrvdVarInfo drvdVarInfo(DRVDVART::VarType type);
    // Kinds read from view documents pass here, so that a renumbered kind is mapped in one place.
    static DRVDVART::VarType mappedDerivedVarType(DRVDVART::VarType type);
    // The TraceGasType of a saturation or partial-pressure kind; 0 for CFC-11 and every other kind.
    static int traceGasType(DRVDVART::VarType type);
    // The key-variable roles of the leading inputs of a kind, in input order; false for a
    // carbonate kind whose input pair lies outside the table.
    static bool inputRoles(DRVDVART::VarType type, const QVector<int>& iParams, QVector<int>& roles);
    // What a dialog asks before it creates a variable of the kind; any list may be null.
    static void getQueryStrings(DRVDVART::VarType type, const QMap<KeyVarID, QString>* keyLabels, QList<int>* intList1,
                                QList<int>* intList2, QList<double>* refDefaults, QStringList* refPrompts,
                                QStringList* keyPrompts, QStringList* listPrompts);
    // Checks, and with replace corrects, the input ids against the collection: by key-variable
    // role where the kind has roles, else by full label in sourceCollection (when given).
    static bool validateInputVars(RCollection* collection, DRVDVART::VarType type, const QVector<int>& iParams,
                                  QVector<int>& inputVarIDs, bool replace, RCollection* sourceCollection);

    // The worst input flag of a sample in the generic scheme; QEL::missINT8 when no input has flags.
    static char qfMaxGenericValue(const QVector<const QELQualityFlagSet*>& schemes, const QVector<char*>& flags,
                                  int sample);
    static double averageVal(double a, double b, double missing);
    static double averageVal(const double* values, int n, double missing);
    // work and order: at least n entries each.
    static double medianVal(const double* values, int n, double missing, double* work, int* order);
    // The pressure (dbar) or temperature (deg C) a carbonate setting chooses for a sample: the
    // sample's own, a variable's (values), a potential temperature, or the constant itself.
    static double ocsPressure(double choice, const double* values, int sample, double samplePressure);
    static double ocsTemperature(double choice, const double* values, int sample, double p, double t, double s);
    // A date quantity of the kind (TIME and the date kinds, their time-variable twins) from date parts,
    // -1e10 where missing. iParams: the variable's integer parameters; TIME needs five, null for fewer.
    static double derivedDateValue(double year, double month, double day, double hour, double minute, double second,
                                   DRVDVART::VarType kind, const int* iParams);
    // The HTML information text of one sample of an interpolated variable.
    static QString interpolationInfo(int sample, int count, const double* x, const double* y,
                                     const QELVariable* variable, RStation* station);

private:
    void buildKindObject(QEL::Status& status, QString& message, void* object);
    void copyKindObject(const RDrvdVariable& other);

    RCollection* coll;
    DRVDVART::VarType kind;
    QVector<int> inputIds;
    QVector<int> intParams;
    QVector<double> floatParams;
    QVector<QString> textParams;
    // The kind object at index 0; owned or borrowed by kind.
    QVector<void*> vPointers;
    RMemArea memArea;
};
