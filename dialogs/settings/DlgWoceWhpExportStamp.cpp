#include "dialogs/settings/DlgWoceWhpExportStamp.h"

#include "dialogs/settings/DlgExportFileProperties.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"

namespace {

const char* const stampGroup = "Export WHPX";
const char* const divisionKey = "Division";
const char* const institutionKey = "Institution";
const char* const initialsKey = "Initials";

void put(QString* out, const QString& value)
{
    if (out)
        *out = value;
}

QString stampPart(const QString& text)
{
    return text.trimmed().left(DlgWoceWhpExportStamp::maxStampLength).toUpper();
}

} // namespace

// The window's defaults live beside the dialogs, so that the manager asks through the window alone.
bool RMainWindowServices::whpxExportOptionsDialog(RCollection* collection, bool* applySampleFilter,
                                                  bool* dataQualityFlags, bool* dataErrors)
{
    DlgExportFileProperties options(this, QStringLiteral("WHPX File Properties"), DlgExportFileProperties::WhpExchange,
                                    collection, nullptr, nullptr, applySampleFilter, nullptr, nullptr, nullptr,
                                    nullptr, dataQualityFlags, dataErrors, nullptr, nullptr);
    return options.exec() != 0;
}

bool RMainWindowServices::whpxExportStampDialog(RConfig* settings, QString* division, QString* institution,
                                                QString* initials, QString* comments)
{
    DlgWoceWhpExportStamp dialog(this, settings, division, institution, initials, comments);
    return dialog.exec() != 0;
}

DlgWoceWhpExportStamp::DlgWoceWhpExportStamp(RMainWindowServices* parent, RConfig* settings, QString* division,
                                             QString* institution, QString* initials, QString* comments)
    : RScriptedDialog(parent), settings(settings), division(division), institution(institution), initials(initials),
      comments(comments)
{
    if (settings) {
        settings->setGroup(QLatin1String(stampGroup));
        put(division, settings->getEntry(QLatin1String(divisionKey)));
        put(institution, settings->getEntry(QLatin1String(institutionKey)));
        put(initials, settings->getEntry(QLatin1String(initialsKey)));
    }
    divisionText = division ? *division : QString();
    institutionText = institution ? *institution : QString();
    initialsText = initials ? *initials : QString();
}

int DlgWoceWhpExportStamp::exec()
{
    if (!RScriptedDialog::exec())
        return 0;
    accept();
    return 1;
}

void DlgWoceWhpExportStamp::accept()
{
    put(comments, commentText);
    const auto differs = [](const QString& text, const QString* result) {
        return text.compare(result ? *result : QString(), Qt::CaseInsensitive) != 0;
    };
    if (!differs(divisionText, division) && !differs(institutionText, institution)
        && !differs(initialsText, initials))
        return;
    put(division, stampPart(divisionText));
    put(institution, stampPart(institutionText));
    put(initials, stampPart(initialsText));
    if (settings) {
        settings->setEntry(QLatin1String(divisionKey), stampPart(divisionText));
        settings->setEntry(QLatin1String(institutionKey), stampPart(institutionText));
        settings->setEntry(QLatin1String(initialsKey), stampPart(initialsText));
    }
}
