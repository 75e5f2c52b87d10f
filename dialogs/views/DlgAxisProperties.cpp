/*
 * Edits the range, projection, tic and label intervals and position of one axis of a data window,
 * with the colorbar as the third axis. The constructor fills the fields from the window and
 * remembers the text or number each one shows. accept() uses these to tell an edit from mere
 * rounding, so untouched fields give back the precise values. Each group of settings goes to the
 * window by its own call, and the dialog ends accepted only if at least one of them reports a
 * change.
 */
#include "dialogs/views/DlgAxisProperties.h"

#include "datawindows/RDataWindow.h"
#include "dialogs/views/AxisDialogForms.h"
#include "ui/ComboBoxSetup.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stands for an interval without a number of its own. accept() recognises it by comparing the text
// with what was shown.
const QString automaticText = QStringLiteral("(automatic)");

// The row of a position in its box is also the position code exchanged with the window, so the
// order of the three texts is fixed and row 0 means that nothing is drawn.
struct AxisTexts
{
    const char* prefix;
    const char* positions[3];
};

// Indexed directly by the axis id, so the entries must follow the order X, Y, Z.
const AxisTexts axisTexts[] = {
    {"X Axis: ", {"no axis", "bottom", "top"}},
    {"Y Axis: ", {"no axis", "left", "right"}},
    {"Colorbar: ", {"no colorbar", "right", "bottom"}},
};

QLabel* rowLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The projection label passes null, as its text has no shortcut letter that could lead to a
    // field.
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// Works for widget classes that can be built from a parent alone. The parent owns the result, so
// nobody has to delete it.
template<typename W> W* named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Both automatic values show as "(automatic)".
QString intervalText(double interval, int digits)
{
    if (!isDifferent(interval, QEL::missDOUBLE, 1e-9) || !isDifferent(interval, QEL::largeDOUBLE, 1e-9))
        return automaticText;
    return QString::number(interval, 'g', digits);
}

} // namespace

DlgAxisProperties::DlgAxisProperties(QWidget* parent, RCollection* collection, RDataWindow* window,
                                     RProjector::AxisID axis)
    : RDialog(parent), collection(collection), window(window), axisId(axis)
{
    setObjectName(QStringLiteral("DlgAxisProperties"));
    setWindowTitle(QStringLiteral("Axis Properties"));
    resize(318, 279);
    auto* layout = new QVBoxLayout(this);
    // Six rows fit the form's height only with tighter spacing.
    layout->setSpacing(4);
    layout->setContentsMargins(11, 11, 11, 11);

    form.tlCaption = named<QLabel>(this, "tlCaption");
    layout->addWidget(form.tlCaption);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    form.leMin = named<QLineEdit>(this, "leMin");
    form.tlMin = rowLabel(this, QStringLiteral("&Minimum:"), "tlMin", form.leMin);
    form.leMax = named<QLineEdit>(this, "leMax");
    form.tlMax = rowLabel(this, QStringLiteral("M&aximum:"), "tlMax", form.leMax);
    form.cbProjection = named<QComboBox>(this, "cbProjection");
    // The longest projection names would widen the form beyond its size.
    form.cbProjection->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    form.cbProjection->setMinimumContentsLength(6);
    form.tlProjection = rowLabel(this, QStringLiteral("Projection:"), "tlProjection", nullptr);
    form.leTic = named<QLineEdit>(this, "leTic");
    form.tlTic = rowLabel(this, QStringLiteral("&Tic mark interval:"), "tlTic", form.leTic);
    form.leLabel = named<QLineEdit>(this, "leLabel");
    form.tlLabel = rowLabel(this, QStringLiteral("&Label interval:"), "tlLabel", form.leLabel);
    form.cbPosition = named<QComboBox>(this, "cbPosition");
    form.tlPosition = rowLabel(this, QStringLiteral("&Position:"), "tlPosition", form.cbPosition);
    const QList<QPair<QLabel*, QWidget*>> rows = {
        {form.tlMin, form.leMin}, {form.tlMax, form.leMax},     {form.tlProjection, form.cbProjection},
        {form.tlTic, form.leTic}, {form.tlLabel, form.leLabel}, {form.tlPosition, form.cbPosition},
    };
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

    const ButtonRow buttonRow = okCancelRow(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
    form.okButton = buttonRow.ok;
    form.cancelButton = buttonRow.cancel;
    layout->addLayout(buttonRow.layout);
    setTabOrder(form.leMin, form.leMax);
    setTabOrder(form.leMax, form.leTic);
    setTabOrder(form.leTic, form.leLabel);
    setTabOrder(form.leLabel, form.cbPosition);
    setTabOrder(form.cbPosition, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);
    // The projection box comes last, out of the order of the fields.
    setTabOrder(form.cancelButton, form.cbProjection);
    connect(form.okButton, &QPushButton::clicked, this, &DlgAxisProperties::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgAxisProperties::reject);

    // Guards the table lookup below as well as the window calls. accept() repeats the same test
    // and rejects, so a form left empty here writes nothing.
    if (!window || axis < RProjector::X || axis > RProjector::Z)
        return;
    const bool timeAxis = window->isTimeAxis(axis);
    const AxisTexts& texts = axisTexts[axis];
    form.tlCaption->setText(toQString(QLatin1String(texts.prefix) + window->axisFullLabel(axis)));
    for (const char* position : texts.positions)
        form.cbPosition->addItem(QLatin1String(position));

    double lo, hi;
    window->getRange(axis, lo, hi);
    int position = 0;
    window->axisPropertiesEx(axis, position, ticInterval, labelInterval);
    // The number of digits is worked out from both bounds together, so the two fields and the
    // intervals share one precision.
    const int digits = axisfields::boundDigits(lo, hi);
    form.leMin->setText(axisfields::boundText(lo, QEL::missDOUBLE, digits));
    form.leMax->setText(axisfields::boundText(hi, QEL::largeDOUBLE, digits));
    // An empty field is remembered as the full range value, the same value accept() derives from
    // empty text; an untouched empty field therefore counts as unchanged.
    shownMin = form.leMin->text().isEmpty() ? QEL::missDOUBLE : axisfields::shownValue(form.leMin, lo);
    shownMax = form.leMax->text().isEmpty() ? QEL::largeDOUBLE : axisfields::shownValue(form.leMax, hi);

    // In these cases projections stays empty, and accept() leaves the projection alone.
    if (axis == RProjector::Z || isMapProjected()) {
        form.tlProjection->hide();
        form.cbProjection->hide();
    } else {
        const RProjector::ProjectionType current
            = window->projector ? window->projector->projectionType(axis) : RProjector::Linear;
        projections = setupProjectionCB(form.cbProjection, axis, current);
    }

    // Must come before the texts are made: both fields then show "(automatic)" and, being
    // disabled, keep that text, so OK passes largeDOUBLE for both intervals.
    if (timeAxis) {
        ticInterval = QEL::largeDOUBLE;
        labelInterval = QEL::largeDOUBLE;
        form.leTic->setEnabled(false);
        form.leLabel->setEnabled(false);
    }
    labelText = intervalText(labelInterval, digits);
    ticText = intervalText(ticInterval, digits);
    form.leLabel->setText(labelText);
    form.leTic->setText(ticText);
    // A disabled field still holds the text it was given, so accept() hands the stored interval
    // back unchanged.
    if (axis == RProjector::Z) {
        form.leTic->setEnabled(false);
        if (window->colorBarType() == 2)
            form.leLabel->setEnabled(false);
    }
    // A position code outside the list falls back to row 0.
    form.cbPosition->setCurrentIndex(position >= 0 && position < form.cbPosition->count() ? position : 0);
    // setRange is addressed by this identifier, not by the axis id that the other calls take.
    identifier = window->axisVarIdentifier(axis);
}

// Looks only at the X axis, whichever axis is being edited. It dereferences the window, so callers
// must have ruled out null first.
bool DlgAxisProperties::isMapProjected() const
{
    return window->projector && window->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
}

void DlgAxisProperties::accept()
{
    if (!window || axisId < RProjector::X || axisId > RProjector::Z) {
        QDialog::reject();
        return;
    }
    const int position = form.cbPosition->currentIndex();

    // An empty bound is the full range, any other text that is no number keeps the bound; a
    // field left as shown keeps the precise bound behind its shorter text.
    double lo, hi;
    // Read again instead of kept from construction, so an untouched field keeps the bound the
    // window has now.
    window->getRange(axisId, lo, hi);
    const auto bound = [](const QLineEdit* field, double fullRange, double shown, double current, bool& changed) {
        const QString text = field->text().trimmed();
        const double value = text.isEmpty() ? fullRange : toDouble(text, current);
        // With a bound of 12.3456789 shown as 12.3457, the untouched text parses to 12.3457,
        // matches shown, and the precise bound is returned. Typing 20 differs from both and
        // replaces it; clearing the field asks for the full range.
        changed = value != current && isDifferent(value, shown, 1e-9);
        return changed ? value : current;
    };
    bool minChanged = false;
    bool maxChanged = false;
    const double minimum = bound(form.leMin, QEL::missDOUBLE, shownMin, lo, minChanged);
    const double maximum = bound(form.leMax, QEL::largeDOUBLE, shownMax, hi, maxChanged);
    int count = 0;
    // Both bounds go in one call even if only one was edited; the other is passed at its full
    // precision.
    if (minChanged || maxChanged)
        count += window->setRange(identifier, minimum, maximum, false);

    // The row test also fails for the Z axis, whose box was never filled, and for a box with no
    // choice.
    if (!isMapProjected() && window->projector && form.cbProjection->currentIndex() >= 0
        && form.cbProjection->currentIndex() < projections.size()) {
        if (window->projector->setProjectionType(axisId, projections.at(form.cbProjection->currentIndex())))
            ++count;
    }

    // Comparing texts keeps the stored number exact and also keeps which of the two automatic
    // values was stored: an untouched missDOUBLE stays missDOUBLE. An edited field that is blank
    // or no number becomes largeDOUBLE.
    const auto interval = [](const QLineEdit* field, const QString& shown, double stored) {
        return field->text() == shown ? stored : toDouble(field->text(), QEL::largeDOUBLE);
    };
    const double tic = interval(form.leTic, ticText, ticInterval);
    const double label = interval(form.leLabel, labelText, labelInterval);
    if (window->setAxisPropertiesEx(axisId, position, tic, label))
        ++count;

    // OK without any change ends as rejected, so the caller sees an accepted run only when the
    // window reported a change.
    if (count > 0)
        QDialog::accept();
    else
        QDialog::reject();
}
