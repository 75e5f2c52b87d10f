// SeaDataNet harmonisation settings ("import/sdn_harmonization_settings.xml" in the include
// directory), read by the harmonised collection export of a small coded collection in batch mode.
#include "FuzzTarget.h"

#include "manager/SdnTestCollection.h"

QUELARA_FUZZ_TARGET(sdn_harmonization_settings)
{
    using namespace sdnfixture;
    fuzz::Scratch scratch;
    ManagerTestWindow window;
    window.setBatchMode(true);
    const QString path = scratch.path(QStringLiteral("c.qel"));
    create(path,
           {{"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA"},
            {"Oxy", "ml/l", "SDN:P01::DOXYZZXX SDN:P06::UMLL"},
            {"Oxygen", "umol/l", "SDN:P01::DOXYZZXX SDN:P06::UPOX"},
            {"Sal", "psu", "SDN:P01::PSALST01"}},
           {{"C1", {{10, 20}, {5, 6}, {200, 210}, {35}}, {"11", "14"}, 2}});
    open(window, path);
    writeFile(window.include + "import/sdn_harmonization_settings.xml", input);
    window.manager.exportAsSdnHarmonizedCollection();
}
