#pragma once

#include "collection/QEL.h"
#include "import/RFileReader.h"

#include <QString>

// The unpacked data connection a reader fills one station container through.
struct DataConnection
{
    DataConnection(const RFileReader& reader, RFileReader::ConnectionMap::const_iterator it, RImportStation* station)
    {
        reader.getConnectionPrms(it, station, targetID, targetVar, qfSet, defaultFlag, isNumeric, container, importVar,
                                 infileID, origin2, origin3, origin4, conversion, factor, offset, defaultValue,
                                 defaultText);
    }

    int targetID = 0;
    QELVariable* targetVar = nullptr;
    QELQualityFlagSet qfSet {QELQualityFlagSet::QEL};
    char defaultFlag = '0';
    bool isNumeric = true;
    RVarDataContainer* container = nullptr;
    RImportVariable* importVar = nullptr;
    int infileID = -1;
    int origin2 = -1;
    int origin3 = -1;
    int origin4 = -1;
    ConversionType conversion = CnvIdentity;
    double factor = 1;
    double offset = 0;
    double defaultValue = QEL::missDOUBLE;
    QString defaultText;
};
