#pragma once

#include "collection/QEL.h"
#include "collection/QELVariable.h"

#include <QObject>
#include <QString>
#include <QVector>

class RCollection;
class RStation;

// Kinds of derived variables. View documents store a kind by its number: never renumber.
namespace DRVDVART {
Q_NAMESPACE

enum VarType {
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

// A variable whose values are computed per station from other variables of its collection.
// This form keeps the kind and the parameter lists; the kinds compute nothing yet.
class RDrvdVariable : public QELVariable
{
public:
    // status is NoErr on success, VarNotFound for kind NONE; object is a borrowed kind object.
    RDrvdVariable(QEL::Status& status, QString& message, RCollection* collection, const QString& name,
                  const QString& units, DRVDVART::VarType type, int decimalCount, const QVector<int>& inputVarIDs,
                  const QVector<int>& iParams, const QVector<double>& fParams, const QVector<QString>& sParams,
                  void* object);
    // A copy for collection (null: the other's).
    RDrvdVariable(const RDrvdVariable& other, RCollection* collection);
    RDrvdVariable& operator=(const RDrvdVariable&) = delete;
    ~RDrvdVariable() override;

    QELVariable* createClone() const override;
    bool isDerived() const override { return true; }

    // Fills the station's value and flag arrays of this variable's id and records the data count;
    // false when the values cannot be computed.
    virtual bool calcValues(RStation* station, bool filtered);
    // False for the kinds whose value at a sample depends on other samples of the station.
    bool isSampleBySampleDerived() const;
    // "%1 = [ %2 ]" with the P01 codes of the inputs holding data at the station; empty for other kinds.
    QString p35ContributorP01Codes(RStation* station) const;

    RCollection* collection() const { return coll; }
    DRVDVART::VarType drvdType() const { return kind; }
    const QVector<int>& inputVarIDs() const { return inputIds; }
    // -1 outside the list.
    int inputVarID(int i) const;
    int iParam(int i, int dflt) const;
    double fParam(int i, double dflt) const;
    QString sParam(int i, const QString& dflt) const;
    const QVector<int>& iParams() const { return intParams; }
    const QVector<double>& fParams() const { return floatParams; }
    const QVector<QString>& sParams() const { return textParams; }
    // The kind object at index i; null outside the list.
    void* vPointer(int i) const;

private:
    RCollection* coll;
    DRVDVART::VarType kind;
    QVector<int> inputIds;
    QVector<int> intParams;
    QVector<double> floatParams;
    QVector<QString> textParams;
    // Borrowed kind objects only, until the kinds own theirs.
    QVector<void*> vPointers;
};
