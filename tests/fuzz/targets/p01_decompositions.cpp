// P01 decomposition tables ("import/P01_param_decompositions.txt" in the user directory), read by
// the SeaDataNet transposed spreadsheet export of a small coded collection, opened once.
#include "SdnTarget.h"

#include <QFile>

QUELARA_FUZZ_TARGET(p01_decompositions)
{
    using namespace sdnfixture;
    ManagerTestWindow& window = sdntarget::window(
        {{"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA"},
         {"Temp", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA", QELQualityFlagSet::QEL},
         {"Sal", "psu", "SDN:P01::PSALST01"}},
        {{"C1", {{10, 20}, {5, 6}, {35}}, {"12", "08"}, 2}});
    fuzz::Scratch scratch;
    writeFile(window.user + "import/P01_param_decompositions.txt", input);
    const QString out = scratch.path(QStringLiteral("out.txt"));
    window.fileAnswers = QStringList {out};
    window.manager.exportAsSdnTransposedSpreadsht();
    if (fuzz::notesWanted()) {
        QFile written(out);
        fuzz::note(written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QStringLiteral("none"));
        fuzz::note(window.boxes.join(QLatin1Char('\n')) + window.questions.join(QLatin1Char('\n')));
        fuzz::note(sdntarget::derivedVariables(window));
    }
}
