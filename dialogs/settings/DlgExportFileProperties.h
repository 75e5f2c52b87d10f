#pragma once

#include "collops/RStation.h"
#include "ui/RDialog.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RCollection;

// The options of the station exports. The constructor writes the presets into the caller's
// variables, whatever they held, and sets the form from them: every opening looks the same. OK
// writes every result back, hidden options with their presets; Cancel leaves the presets.
class DlgExportFileProperties : public RDialog
{
    Q_OBJECT
public:
    // The kind of export; 2 is not used.
    enum ExportType { MetadataSpreadsheet = 0, DataSpreadsheet = 1, NetCdf = 3, WhpExchange = 4 };
    static constexpr const char* emptyFieldText = "(empty field)";

    // Any result pointer may be null; its option is then not written.
    // The window the dialog belongs to answers it.
    DlgExportFileProperties(RMainWindowServices* parent, const QString& title, ExportType type, RCollection* collection,
                            QString* missingValue, LongitudeRange* lonRange, bool* applySampleFilter,
                            int* metaDateFormat, int* dataDateFormat, bool* compactFormat, bool* metaQualityFlags,
                            bool* dataQualityFlags, bool* dataErrors, bool* dataInfos, bool* history);
    QString dialogName() const override { return QStringLiteral("DlgExportFileProperties"); }
    // Hides the rows and check boxes that the kind does not use.
    void hideWidgets(ExportType type);
    void accept() override;

    // The caller's title and kind, as given.
    QString title;
    ExportType type;

private:
    // Whether the data-date choice is offered: for a primary variable that is a time, or a time series.
    bool dataDateAvailable = false;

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

    QLabel* missingValueLabel = nullptr;
    QLineEdit* missingValueEdit = nullptr;
    QLabel* lonRangeLabel = nullptr;
    QComboBox* lonRangeBox = nullptr;
    QLabel* metaDateLabel = nullptr;
    QComboBox* metaDateBox = nullptr;
    QLabel* dataDateLabel = nullptr;
    QComboBox* dataDateBox = nullptr;
    QLabel* filterLabel = nullptr;
    QComboBox* filterBox = nullptr;
    QCheckBox* compactBox = nullptr;
    QCheckBox* metaQualityFlagsBox = nullptr;
    QCheckBox* dataQualityFlagsBox = nullptr;
    QCheckBox* dataErrorsBox = nullptr;
    QCheckBox* dataInfosBox = nullptr;
    QCheckBox* historyBox = nullptr;
};
