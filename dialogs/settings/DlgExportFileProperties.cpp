/*
 * Offers the options of a file export in one form whose visible part depends on the kind of
 * export. The constructor derives the date options from the collection, writes the presets through
 * the caller's pointers, builds all widgets, sets them to the same presets and then hides those
 * the kind does not use. On OK, accept reads the widgets, hidden ones included, and writes through
 * the same pointers. Those pointers are kept for the whole life of the dialog, so their targets
 * must outlive it.
 */
#include "dialogs/settings/DlgExportFileProperties.h"

#include "collops/RCollection.h"
#include "dialogs/settings/OkCancelButtons.h"
#include "util/RDateTime.h"
#include "util/host/RMainWindowServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template<typename T> void put(T* out, const T& value)
{
    // A null pointer marks a result the caller does not want; the test here spares every call its
    // own check.
    if (out)
        *out = value;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

DlgExportFileProperties::DlgExportFileProperties(RMainWindowServices* parent, const QString& title, ExportType type,
                                                 RCollection* collection, QString* missingValue,
                                                 LongitudeRange* lonRange, bool* applySampleFilter,
                                                 int* metaDateFormat, int* dataDateFormat, bool* compactFormat,
                                                 bool* metaQualityFlags, bool* dataQualityFlags, bool* dataErrors,
                                                 bool* dataInfos, bool* history)
    : RDialog(parent ? parent->mainWidget() : nullptr), title(title), type(type), missingValueOut(missingValue), lonRangeOut(lonRange),
      applySampleFilterOut(applySampleFilter), metaDateFormatOut(metaDateFormat), dataDateFormatOut(dataDateFormat),
      compactFormatOut(compactFormat), metaQualityFlagsOut(metaQualityFlags), dataQualityFlagsOut(dataQualityFlags),
      dataErrorsOut(dataErrors), dataInfosOut(dataInfos), historyOut(history)
{
    if (parent)
        parentWindow = parent;
    setWindowTitle(title);

    QELVariable* primary = collection ? collection->primaryVar() : nullptr;
    // Without a collection the time type, field and data type keep these neutral values, so the
    // data date choice ends up unavailable.
    const TimeType time = collection ? collection->timeType(primary) : NotATime;
    QELCollection::DataField field = QELCollection::GeneralField;
    QELCollection::DataType dataType = QELCollection::GeneralType;
    if (collection)
        collection->generalProperties(field, dataType);
    // This flag is used three times: to fill the box, to enable its row and, in accept, to decide
    // between an index and -1.
    dataDateAvailable = time != NotATime || dataType == QELCollection::TimeSeries;
    // The 1 is the position of the chronological Julian date among the data date entries filled in
    // below. Reordering those entries means changing this number too.
    const int dataDatePreset = time == TimeChronologicalJulianDate ? 1 : 0;

    // The presets, whatever the caller's variables held.
    put(missingValueOut, QString());
    put(lonRangeOut, LonRange0To360);
    put(applySampleFilterOut, false);
    put(metaDateFormatOut, 0);
    put(dataDateFormatOut, dataDatePreset);
    put(compactFormatOut, true);
    put(metaQualityFlagsOut, false);
    put(dataQualityFlagsOut, true);
    put(dataErrorsOut, true);
    put(dataInfosOut, true);
    put(historyOut, true);

    auto* rows = new QGridLayout;
    int row = 0;
    // Adds one labelled row and moves the shared row counter on. The label is returned because
    // hideWidgets must hide it together with its field. The lambda refers to the local counter, so
    // it can be used within the constructor only.
    const auto addRow = [this, rows, &row](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        rows->addWidget(label, row, 0);
        rows->addWidget(field, row, 1);
        ++row;
        return label;
    };
    const auto choice = [this](const QString& name, const QStringList& items) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->addItems(items);
        return box;
    };

    missingValueEdit = new QLineEdit(QLatin1String(emptyFieldText), this);
    missingValueEdit->setObjectName(QStringLiteral("LineEdit1"));
    missingValueLabel = addRow(QStringLiteral("Missing &value string:"), missingValueEdit);
    lonRangeBox = choice(QStringLiteral("cbLonRange"),
                         {QStringLiteral("[0 ... 360] degrees_E"), QStringLiteral("[-180 ... 180] degrees_E")});
    lonRangeLabel = addRow(QStringLiteral("&Longitude range:"), lonRangeBox);
    metaDateBox = choice(QStringLiteral("cbDateFormat"),
                         {QStringLiteral("yyyy-mm-ddThh:mm:ss.sss"), timeTypeName(TimeMonDayYr, nullptr)});
    metaDateLabel = addRow(QStringLiteral("&Metadata date format:"), metaDateBox);
    QStringList dataDateItems;
    // The entry order defines the number handed to the caller: 0 ISO 8601, 1 chronological Julian
    // date, 2 years since, 3 the primary variable under its own label. A time series without a
    // primary variable gets an empty fourth entry. When no date is available the box stays empty.
    if (dataDateAvailable) {
        for (TimeType t : {TimeIso8601, TimeChronologicalJulianDate, TimeYearsSince})
            dataDateItems << timeTypeName(t, nullptr);
        dataDateItems << (primary ? primary->fullLabel(false, false) : QString());
    }
    dataDateBox = choice(QStringLiteral("cbDataDateFormat"), dataDateItems);
    dataDateLabel = addRow(QStringLiteral("&Data date format:"), dataDateBox);
    filterBox = choice(QStringLiteral("cbFilter"), {QStringLiteral("Export all data"),
                                                    QStringLiteral("Apply sample range and quality filters")});
    filterLabel = addRow(QStringLiteral("Data filter:"), filterBox);
    rows->setColumnStretch(1, 1);

    const auto checkBox = [this](const QString& name, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        return box;
    };
    compactBox = checkBox(QStringLiteral("checkBoxFormat"), QStringLiteral("Use compact output format"));
    metaQualityFlagsBox = checkBox(QStringLiteral("checkBoxMVQF"), QStringLiteral("Export metadata quality flags"));
    dataQualityFlagsBox = checkBox(QStringLiteral("checkBoxQF"), QStringLiteral("Export data quality flags"));
    dataErrorsBox = checkBox(QStringLiteral("cbErrors"), QStringLiteral("Export data errors"));
    dataInfosBox = checkBox(QStringLiteral("cbInfos"), QStringLiteral("Export data infos"));
    historyBox = checkBox(QStringLiteral("cbExportHistory"), QStringLiteral("Export history"));

    QDialogButtonBox* buttons = okCancelButtons(this, "buttonOk", "buttonCancel");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(separator(this));
    for (QCheckBox* box : {compactBox, metaQualityFlagsBox, dataQualityFlagsBox, dataErrorsBox, dataInfosBox, historyBox})
        layout->addWidget(box);
    layout->addWidget(separator(this));
    layout->addStretch();
    layout->addWidget(buttons);

    // The form from the presets; typing replaces the placeholder.
    missingValueEdit->selectAll();
    missingValueEdit->setFocus(Qt::OtherFocusReason);
    // The enum value serves directly as the entry index here, whereas accept maps index 1 and all
    // others to enum values by name. A change in the order of the entries has to be made in both
    // places.
    lonRangeBox->setCurrentIndex(lonRangeOut ? int(*lonRangeOut) : 0);
    metaDateBox->setCurrentIndex(0);
    if (dataDateAvailable)
        dataDateBox->setCurrentIndex(dataDatePreset);
    dataDateBox->setEnabled(dataDateAvailable);
    dataDateLabel->setEnabled(dataDateAvailable);
    filterBox->setCurrentIndex(0);
    // These states repeat the presets written above and must agree with them, because accept
    // writes back what the boxes show, also for options that are hidden.
    compactBox->setChecked(true);
    metaQualityFlagsBox->setChecked(false);
    dataQualityFlagsBox->setChecked(true);
    dataErrorsBox->setChecked(true);
    dataInfosBox->setChecked(true);
    historyBox->setChecked(true);
    hideWidgets(type);
    // Measured after hiding, since a layout gives hidden widgets no room; the height thus fits the
    // rows in use. The width is at least 380 pixels.
    resize(qMax(380, sizeHint().width()), sizeHint().height());
}

// Shows or hides each option widget explicitly, so a later call with another kind brings back what
// an earlier one hid. It leaves the member holding the kind unchanged and needs all widgets to
// exist. For WhpExchange the filter, data quality flags and data errors remain; NetCdf adds the
// longitude range, metadata quality flags and data infos.
void DlgExportFileProperties::hideWidgets(ExportType type)
{
    const bool spreadsheet = type == MetadataSpreadsheet || type == DataSpreadsheet;
    const bool data = type != MetadataSpreadsheet;
    const auto show = [](bool shown, std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            w->setVisible(shown);
    };
    show(spreadsheet, {missingValueLabel, missingValueEdit, metaDateLabel, metaDateBox});
    show(type != WhpExchange, {lonRangeLabel, lonRangeBox, metaQualityFlagsBox});
    show(type == DataSpreadsheet, {dataDateLabel, dataDateBox, compactBox, historyBox});
    show(data, {filterLabel, filterBox, dataQualityFlagsBox, dataErrorsBox});
    show(type == DataSpreadsheet || type == NetCdf, {dataInfosBox});
}

void DlgExportFileProperties::accept()
{
    // The placeholder stands for the empty text, exactly as shown.
    const QString missing = missingValueEdit->text();
    // A cleared field and the untouched placeholder both give the empty text. Other texts are
    // passed on with their blanks, as nothing is trimmed.
    put(missingValueOut, missing == QLatin1String(emptyFieldText) ? QString() : missing);
    put(lonRangeOut, lonRangeBox->currentIndex() == 1 ? LonRangeMinus180To180 : LonRange0To360);
    put(applySampleFilterOut, filterBox->currentIndex() > 0);
    put(metaDateFormatOut, metaDateBox->currentIndex());
    // The value -1 tells the caller that no data date format could be chosen; it replaces the 0 or
    // 1 that the constructor had written as the preset.
    put(dataDateFormatOut, dataDateAvailable ? dataDateBox->currentIndex() : -1);
    put(compactFormatOut, compactBox->isChecked());
    put(metaQualityFlagsOut, metaQualityFlagsBox->isChecked());
    put(dataQualityFlagsOut, dataQualityFlagsBox->isChecked());
    put(dataErrorsOut, dataErrorsBox->isChecked());
    put(dataInfosOut, dataInfosBox->isChecked());
    put(historyOut, historyBox->isChecked());
    QDialog::accept();
}
