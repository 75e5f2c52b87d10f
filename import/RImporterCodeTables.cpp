/*
 * Builds code-to-name lookups for instrument types and for data centres from arrays compiled into
 * the program. The instrument entries are first made as an ordered list, in which a local name
 * takes precedence over the published one, and the hash is then filled from that list. Both data
 * centre tables come from one array, filtered by a flag on its rows. Each call builds a fresh
 * table and keeps no pointer to it, so the receiver has to delete it.
 */
#include "import/RImporter.h"
#include "import/RPublishedCodeTables.h"

#include <QHash>

namespace {

// Rows whose names are ours; every other name is the published one.
const char* const ownInstrumentNames[][2] = {
    {"081", "Sippican AXBT (300 m probes)"},
    {"261", "TSK AXBT"},
    {"510", "Sparton 536 AXBT"},
    {"700", "Sippican XCTD Standard"},
    {"741", "TSK XCTD/XCTD-1"},
    {"781", "Sea-Bird SBE45 MicroTSG Thermosalinograph"},
    {"800", "Mechanical BT"},
    {"830", "CTD"},
    {"846", "Webb Research, Sea-Bird conductivity sensor"},
    {"851", "SOLO, Sea-Bird conductivity sensor"},
    {"874", "SOLO_D_MRV"},
    {"901", "Ice-tethered Profiler (ITP), SBE CTD"},
    {"995", "Instrument attached to marine mammals"},
    {"996", "Instrument attached to animals other than marine mammals"},
};

// The instrument types the readers know, in table order.
const int instrumentCodes[] = {
    1,   2,   11,  21,  31,  32,  41,  42,  51,  52,  61,  71,  81,  201, 202, 211, 212, 221, 222, 231, 241, 251,
    252, 261, 401, 411, 421, 431, 441, 451, 461, 462, 471, 481, 491, 501, 510, 700, 710, 720, 730, 741, 742, 743,
    744, 745, 751, 780, 781, 800, 810, 820, 825, 830, 831, 835, 836, 837, 838, 839, 840, 841, 842, 843, 844, 845,
    846, 847, 848, 849, 850, 851, 852, 853, 854, 855, 856, 857, 858, 859, 860, 861, 862, 863, 864, 865, 866, 867,
    868, 870, 871, 872, 873, 874, 900, 901, 902, 903, 904, 905, 906, 907, 908, 910, 995, 996,
};

// The first row with the code wins; a code absent from the published table gives a null string,
// which wmo1770Entries passes on as an empty name.
QString publishedInstrumentName(int code)
{
    for (int i = 0; i < publishedInstrumentTypeCount; ++i)
        if (publishedInstrumentTypes[i].code == code)
            return QString::fromUtf8(publishedInstrumentTypes[i].name);
    return QString();
}

struct DataCentre
{
    const char* code;
    const char* name;
    // GOSUD files also name a centre that Argo reference table 4 does not list.
    bool gosudOnly;
};

const DataCentre dataCentres[] = {
    {"AO", "AOML, USA", false},
    {"BO", "BODC, United Kingdom", false},
    {"CI", "Institute of Ocean Sciences, Canada", false},
    {"CS", "CSIRO, Australia", false},
    {"GE", "BSH, Germany", false},
    {"GT", "GTS : used for data coming from WMO GTS network", false},
    {"HZ", "CSIO, China Second Institute of Oceanography", false},
    {"IF", "Ifremer, France", false},
    {"IN", "INCOIS, India", false},
    {"IR", "IRD, France", true},
    {"JA", "JMA, Japan", false},
    {"JM", "Jamstec, Japan", false},
    {"KM", "KMA, Korea", false},
    {"KO", "KORDI, Korea", false},
    {"ME", "MEDS, Canada", false},
    {"NA", "NAVO, USA", false},
    {"NM", "NMDIS, China", false},
    {"PM", "PMEL, USA", false},
    {"RU", "Russia", false},
    {"SI", "SIO, Scripps, USA", false},
    {"SP", "Spain", false},
    {"UW", "University of Washington, USA", false},
    {"VL", "Far Eastern Regional Hydrometeorological Research Institute of Vladivostock, Russia", false},
    {"WH", "Woods Hole Oceanographic Institution, USA", false},
};

// With gosud false the one row marked gosudOnly, IR, is left out: 23 entries instead of 24.
QHash<QString, QString>* dataCentreTable(bool gosud)
{
    auto* table = new QHash<QString, QString>;
    for (const DataCentre& centre : dataCentres)
        if (gosud || !centre.gosudOnly)
            table->insert(QString::fromLatin1(centre.code), QString::fromLatin1(centre.name));
    return table;
}

} // namespace

// Unlike the hash made from it, this list keeps the order of instrumentCodes. A code without a
// name still gets its entry.
QList<QPair<QString, QString>> wmo1770Entries()
{
    QList<QPair<QString, QString>> entries;
    for (int code : instrumentCodes) {
        // The key is padded to three digits, as in ownInstrumentNames: 81 becomes "081" and finds
        // its row there, where "81" would match nothing.
        const QString key = QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
        QString name;
        for (const auto& own : ownInstrumentNames)
            if (key == QLatin1String(own[0]))
                name = QString::fromLatin1(own[1]);
        // Only a code without a name of ours asks the published table; 1 becomes "001", is not in
        // ownInstrumentNames and goes this way.
        if (name.isEmpty())
            name = publishedInstrumentName(code);
        entries.append(qMakePair(key, name));
    }
    return entries;
}

QHash<QString, QString>* RImporter::tbl_WMO1770()
{
    auto* table = new QHash<QString, QString>;
    for (const auto& entry : wmo1770Entries())
        table->insert(entry.first, entry.second);
    return table;
}

QHash<QString, QString>* RImporter::tbl_ArgoRefTbl4()
{
    return dataCentreTable(false);
}

QHash<QString, QString>* RImporter::gosudDataCentreTable()
{
    return dataCentreTable(true);
}
