#pragma once

#include "collops/RStation.h"
#include "ui/RScriptedDialog.h"

#include <QString>
#include <QStringList>

class RCollection;

// The options of the station exports. The constructor writes the presets into the caller's
// variables, whatever they held, and starts the form's choices from them; the answer sets the
// choices below, and only an accepted run writes them back (the missing-value text only when it
// is not the placeholder). Options the kind does not show are written back with their presets.
class DlgExportFileProperties : public RScriptedDialog
{
public:
    // The kind of export; 2 is not used.
    enum ExportType { MetadataSpreadsheet = 0, DataSpreadsheet = 1, NetCdf = 3, WhpExchange = 4 };
    // The rows and check boxes of the form, as bits.
    enum Option {
        MissingValueText = 0x001,
        LonRangeChoice = 0x002,
        MetaDateFormatChoice = 0x004,
        DataDateFormatChoice = 0x008,
        DataFilterChoice = 0x010,
        CompactFormatBox = 0x020,
        MetaQualityFlagsBox = 0x040,
        DataQualityFlagsBox = 0x080,
        DataErrorsBox = 0x100,
        DataInfosBox = 0x200,
        HistoryBox = 0x400
    };
    static constexpr const char* emptyFieldText = "(empty field)";

    // Any result pointer may be null; its option then keeps its preset and is not written.
    DlgExportFileProperties(RMainWindowServices* parent, const QString& title, ExportType type,
                            RCollection* collection, QString* missingValue, LongitudeRange* lonRange,
                            bool* applySampleFilter, int* metaDateFormat, int* dataDateFormat, bool* compactFormat,
                            bool* metaQualityFlags, bool* dataQualityFlags, bool* dataErrors, bool* dataInfos,
                            bool* history);
    QString dialogName() const override { return QStringLiteral("DlgExportFileProperties"); }
    // 1 when accepted, the choices then written back; 0 when cancelled, the presets staying.
    int exec();

    // The options the kind shows, as Option bits.
    static int shownOptions(ExportType type);
    bool isShown(Option option) const { return (shownOptions(type) & option) != 0; }

    QString title;
    ExportType type;
    // The data-date choice is offered only for a primary variable that is a time, or a time series;
    // its items: "time_ISO8601", "Chronological Julian Date [days]", "Time [years]", the primary
    // variable's full label.
    bool dataDateAvailable = false;
    QStringList dataDateItems;

    // The form's choices, which the answer sets.
    QString missingValueText = QLatin1String(emptyFieldText);
    int lonRangeIndex = 0;
    // 0 "Export all data", 1 "Apply sample range and quality filters".
    int dataFilterIndex = 0;
    // 0 "yyyy-mm-ddThh:mm:ss.sss", 1 "mon/day/yr".
    int metaDateIndex = 0;
    // An index of dataDateItems; ignored when the choice is not offered.
    int dataDateIndex = 0;
    bool compactFormat = true;
    bool metaQualityFlags = false;
    bool dataQualityFlags = true;
    bool dataErrors = true;
    bool dataInfos = true;
    bool history = true;

private:
    QString* missingValueOut;
    LongitudeRange* lonRangeOut;
    bool* applySampleFilterOut;
    int* metaDateFormatOut;
    int* dataDateFormatOut;
    bool* compactFormatOut;
    bool* metaQualityFlagsOut;
    bool* dataQualityFlagsOut;
    bool* dataErrorsOut;
    bool* dataInfosOut;
    bool* historyOut;
};
