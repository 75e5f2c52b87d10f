#pragma once

#include "collection/QELCollectionInfo.h"

// Collection descriptions that import stations are laid out for. The meta variables cycle
// through three schemes, so that each default flag tells where it came from.
namespace importtest {
using V = QELVariable;
using QF = QELQualityFlagSet;

// Default flags '0', '1' and '2'.
const QF::QFSetID schemeCycle[] = {QF::ARGO, QF::QEL, QF::WOCEBOTTLE};

inline QF::QFSetID schemeOf(int index)
{
    return schemeCycle[index % 3];
}

// Cruise to second, the accession number and the bottom depth; with identifiers also the
// LOCAL_CDI_ID (scheme WOCEBOTTLE) and the EDMO code. Data variables: Depth (QEL), Temperature
// (ARGO, missing flag '9') and a text Label (WOCEBOTTLE, missing flag '9').
inline QELCollectionInfo description(bool identifiers, QF::QFSetID sampleScheme = QF::WOCEBOTTLE)
{
    struct
    {
        const char* name;
        V::VarType type;
        V::ValueType valueType;
    } metas[] = {
        {"Cruise", V::METACRUISE, V::TEXT},
        {"Station", V::METASTATION, V::TEXT},
        {"Type", V::METATYPE, V::TEXT},
        {"Longitude", V::METALONGITUDE, V::DOUBLE},
        {"Latitude", V::METALATITUDE, V::DOUBLE},
        {"Year", V::METAYEAR, V::SHORT},
        {"Month", V::METAMONTH, V::SHORT},
        {"Day", V::METADAY, V::SHORT},
        {"Hour", V::METAHOUR, V::SHORT},
        {"Minute", V::METAMINUTE, V::SHORT},
        {"Second", V::METASECOND, V::FLOAT},
        {"Accession Number", V::METAACCESSIONNUMBER, V::UNSIGNED_INTEGER},
        {"Bot. Depth", V::METABOTDEPTH, V::FLOAT},
    };
    QELVarPtrList metaVars, dataVars;
    for (const auto& m : metas)
        metaVars.append(new V(m.name, "", m.type, 2, m.valueType, 21, schemeOf(metaVars.size())));
    if (identifiers) {
        metaVars.append(new V("LOCAL_CDI_ID", "", V::METALOCALCDIID, 0, V::TEXT, 80, QF::WOCEBOTTLE));
        metaVars.append(new V("EDMO_code", "", V::METAEDMOCODE, 0, V::INTEGER, 21, QF::QEL));
    }
    dataVars.append(new V("Depth", "m", V::BASIC, 1, V::FLOAT, 21, QF::QEL));
    dataVars.append(new V("Temperature", "degC", V::BASIC, 3, V::FLOAT, 21, QF::ARGO));
    dataVars.append(new V("Label", "", V::BASIC, 0, V::TEXT, 12, QF::WOCEBOTTLE));
    return QELCollectionInfo(metaVars, dataVars, 0, {}, QELCollection::Ocean, QELCollection::Profiles, sampleScheme,
                             QF::QEL);
}
} // namespace importtest
