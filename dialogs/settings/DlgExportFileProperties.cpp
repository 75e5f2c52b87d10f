#include "dialogs/settings/DlgExportFileProperties.h"

#include "collops/RCollection.h"
#include "util/RDateTime.h"

namespace {
template<typename T> void put(T* out, const T& value)
{
    if (out)
        *out = value;
}
} // namespace

DlgExportFileProperties::DlgExportFileProperties(RMainWindowServices* parent, const QString& title, ExportType type,
                                                 RCollection* collection, QString* missingValue,
                                                 LongitudeRange* lonRange, bool* applySampleFilter,
                                                 int* metaDateFormat, int* dataDateFormat, bool* compactFormat,
                                                 bool* metaQualityFlags, bool* dataQualityFlags, bool* dataErrors,
                                                 bool* dataInfos, bool* history)
    : RScriptedDialog(parent), title(title), type(type), missingValueOut(missingValue), lonRangeOut(lonRange),
      applySampleFilterOut(applySampleFilter), metaDateFormatOut(metaDateFormat), dataDateFormatOut(dataDateFormat),
      compactFormatOut(compactFormat), metaQualityFlagsOut(metaQualityFlags), dataQualityFlagsOut(dataQualityFlags),
      dataErrorsOut(dataErrors), dataInfosOut(dataInfos), historyOut(history)
{
    QELVariable* primary = collection ? collection->primaryVar() : nullptr;
    const TimeType time = collection ? collection->timeType(primary) : NotATime;
    QELCollection::DataField field = QELCollection::GeneralField;
    QELCollection::DataType dataType = QELCollection::GeneralType;
    if (collection)
        collection->generalProperties(field, dataType);
    dataDateAvailable = time != NotATime || dataType == QELCollection::TimeSeries;
    if (dataDateAvailable) {
        for (TimeType t : {TimeIso8601, TimeChronologicalJulianDate, TimeYearsSince})
            dataDateItems << timeTypeName(t, nullptr);
        dataDateItems << (primary ? primary->fullLabel(false, false) : QString());
    }
    dataDateIndex = time == TimeChronologicalJulianDate ? 1 : 0;

    put(missingValueOut, QString());
    put(lonRangeOut, LonRange0To360);
    put(applySampleFilterOut, false);
    put(metaDateFormatOut, 0);
    put(dataDateFormatOut, dataDateAvailable ? dataDateIndex : -1);
    put(compactFormatOut, this->compactFormat);
    put(metaQualityFlagsOut, this->metaQualityFlags);
    put(dataQualityFlagsOut, this->dataQualityFlags);
    put(dataErrorsOut, this->dataErrors);
    put(dataInfosOut, this->dataInfos);
    put(historyOut, this->history);
}

int DlgExportFileProperties::shownOptions(ExportType type)
{
    switch (type) {
    case MetadataSpreadsheet:
        return MissingValueText | LonRangeChoice | MetaDateFormatChoice | MetaQualityFlagsBox;
    case DataSpreadsheet:
        return MissingValueText | LonRangeChoice | MetaDateFormatChoice | DataDateFormatChoice | DataFilterChoice
            | CompactFormatBox | MetaQualityFlagsBox | DataQualityFlagsBox | DataErrorsBox | DataInfosBox
            | HistoryBox;
    case NetCdf:
        return LonRangeChoice | DataFilterChoice | MetaQualityFlagsBox | DataQualityFlagsBox | DataErrorsBox
            | DataInfosBox;
    case WhpExchange:
        return DataFilterChoice | DataQualityFlagsBox | DataErrorsBox;
    }
    return 0;
}

int DlgExportFileProperties::exec()
{
    if (!RScriptedDialog::exec())
        return 0;
    // The placeholder stands for the empty text, exactly as shown.
    if (missingValueText != QLatin1String(emptyFieldText))
        put(missingValueOut, missingValueText);
    put(lonRangeOut, lonRangeIndex == 1 ? LonRangeMinus180To180 : LonRange0To360);
    put(applySampleFilterOut, dataFilterIndex != 0);
    put(metaDateFormatOut, metaDateIndex);
    put(dataDateFormatOut, dataDateAvailable ? dataDateIndex : -1);
    put(compactFormatOut, compactFormat);
    put(metaQualityFlagsOut, metaQualityFlags);
    put(dataQualityFlagsOut, dataQualityFlags);
    put(dataErrorsOut, dataErrors);
    put(dataInfosOut, dataInfos);
    put(historyOut, history);
    return 1;
}
