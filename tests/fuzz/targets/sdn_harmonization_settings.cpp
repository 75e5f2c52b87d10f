// SeaDataNet harmonisation settings ("import/sdn_harmonization_settings.xml" in the include
// directory), read by the harmonised collection export of a small coded collection in batch mode,
// opened once.
#include "SdnTarget.h"

QUELARA_FUZZ_TARGET(sdn_harmonization_settings)
{
    using namespace sdnfixture;
    ManagerTestWindow& window = sdntarget::window(
        {{"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA"},
         {"Oxy", "ml/l", "SDN:P01::DOXYZZXX SDN:P06::UMLL"},
         {"Oxygen", "umol/l", "SDN:P01::DOXYZZXX SDN:P06::UPOX"},
         {"Sal", "psu", "SDN:P01::PSALST01"}},
        {{"C1", {{10, 20}, {5, 6}, {200, 210}, {35}}, {"11", "14"}, 2}});
    writeFile(window.include + "import/sdn_harmonization_settings.xml", input);
    window.manager.exportAsSdnHarmonizedCollection();
    if (fuzz::notesWanted()) {
        fuzz::note(window.boxes.join(QLatin1Char('\n')) + window.fileDialogs.join(QLatin1Char('\n')));
        fuzz::note(sdntarget::derivedVariables(window));
    }
}
