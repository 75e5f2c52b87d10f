// P01 decomposition tables ("import/P01_param_decompositions.txt" in the user directory), read by
// the SeaDataNet transposed spreadsheet export of a small coded collection.
#include "FuzzTarget.h"

#include "manager/SdnTestCollection.h"

QUELARA_FUZZ_TARGET(p01_decompositions)
{
    using namespace sdnfixture;
    fuzz::Scratch scratch;
    ManagerTestWindow window;
    window.setBatchMode(true);
    const QString path = scratch.path(QStringLiteral("c.qel"));
    create(path,
           {{"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA"},
            {"Temp", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA", QELQualityFlagSet::QEL},
            {"Sal", "psu", "SDN:P01::PSALST01"}},
           {{"C1", {{10, 20}, {5, 6}, {35}}, {"12", "08"}, 2}});
    open(window, path);
    writeFile(window.user + "import/P01_param_decompositions.txt", input);
    window.fileAnswers = QStringList {scratch.path(QStringLiteral("out.txt"))};
    window.manager.exportAsSdnTransposedSpreadsht();
}
