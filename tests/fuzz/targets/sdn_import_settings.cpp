// SeaDataNet import settings ("sdn_import_settings.xml"): loaded, then asked for the labels,
// collection properties and qualifiers of the codes they name.
#include "FuzzTarget.h"

#include "import/readers/RSdnImportSettings.h"

QUELARA_FUZZ_TARGET(sdn_import_settings)
{
    fuzz::Scratch scratch;
    RSdnImportSettings settings;
    if (!settings.load(scratch.write(QStringLiteral("sdn_import_settings.xml"), input)))
        return;
    const QMap<QString, QString>& qualifiers = settings.autoQualifiers();
    for (auto it = qualifiers.cbegin(); it != qualifiers.cend(); ++it) {
        const QString label = settings.label(it.key(), QStringLiteral("fallback"));
        settings.collProps(it.key(), label);
    }
    settings.label(QStringLiteral("SDN:P01::PSALST01"), QString());
    settings.collProps(QStringLiteral("SDN:P01::PSALST01"), QStringLiteral("Salinity"));
}
