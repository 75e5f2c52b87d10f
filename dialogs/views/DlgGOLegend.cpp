/*
 * Edits the legend settings of one window. The values are read from the window's legend template,
 * and accept() writes each change both to the template and to the first legend object in the
 * window, if there is one, so that the two change together. Looks and position are compared with
 * the copies made by the constructor, the three flags with the template itself. Without a template
 * exec() rejects at once.
 */
#include "dialogs/views/DlgGOLegend.h"

#include "drawing/RWindow.h"
#include "gobjects/RLegend.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "util/NumericRanges.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Returns the widget with its own type, so it can be created, named and assigned in one
// expression.
template<typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The buddy link lets the label's mnemonic move the focus to the control.
QLabel* buddyLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

// The field's number, or the stored value for text that is none.
double fieldValue(const QLineEdit* edit, double stored)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    return ok && std::isfinite(value) ? value : stored;
}

} // namespace

// Builds the full form even without a window or template, since exec() decides whether it is
// shown; the values are then the defaults.
DlgGOLegend::DlgGOLegend(RMainWindowServices* mainWindow, RView* owner, const GOIdentifier& id)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), view(owner), windowId(id.windowNumber)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgGOLegend"));
    setWindowTitle(QStringLiteral("Legends - Properties"));
    resize(432, 290);

    window = view ? view->window(windowId, true) : nullptr;
    // A plain pointer to an object the window keeps owning, so the window and its template must
    // outlive the dialog. It can only be set when window is set too, which accept() relies on.
    legendTemplate = window ? window->legendTemplate.get() : nullptr;
    bool postData = false;
    bool clipping = false;
    bool dragging = false;
    if (legendTemplate) {
        // properties() fills a LineWidth, while frameWidth is held as an int so that accept() can
        // treat it like the colours.
        LineWidth width = lwNone;
        legendTemplate->properties(fontSize, textColor, backgroundColor, frameColor, width);
        frameWidth = width;
        x = legendTemplate->x;
        y = legendTemplate->y;
        postData = legendTemplate->postData;
        clipping = legendTemplate->clipping;
        dragging = legendTemplate->dragging;
    }

    auto* layout = new QVBoxLayout(this);
    auto* position = named(new QGroupBox(QStringLiteral("Position"), this), "positionGroup");
    auto* positionLayout = new QHBoxLayout(position);
    // Six significant digits, so the field may show less than the stored position; accept() allows
    // for that with its tolerance.
    form.xEdit = named(new QLineEdit(QString::number(x, 'g', 6), position), "xEdit");
    form.yEdit = named(new QLineEdit(QString::number(y, 'g', 6), position), "yEdit");
    positionLayout->addWidget(buddyLabel(position, QStringLiteral("&X:"), "xLabel", form.xEdit));
    positionLayout->addWidget(form.xEdit, 1);
    positionLayout->addWidget(buddyLabel(position, QStringLiteral("&Y:"), "yLabel", form.yEdit));
    positionLayout->addWidget(form.yEdit, 1);
    layout->addWidget(position);

    auto* properties = named(new QGroupBox(QStringLiteral("Properties"), this), "propertiesGroup");
    auto* grid = new QGridLayout(properties);
    form.textColorCB = named(new QComboBox(properties), "textColorCB");
    form.backgroundColorCB = named(new QComboBox(properties), "backgroundColorCB");
    form.fontSizeSB = named(new QSpinBox(properties), "fontSizeSB");
    form.frameColorCB = named(new QComboBox(properties), "frameColorCB");
    form.frameWidthCB = named(new QComboBox(properties), "frameWidthCB");
    grid->addWidget(buddyLabel(properties, QStringLiteral("&Text color:"), "textColorLabel", form.textColorCB), 0, 0);
    grid->addWidget(form.textColorCB, 0, 1);
    grid->addWidget(buddyLabel(properties, QStringLiteral("&Background:"), "backgroundLabel", form.backgroundColorCB),
                    0, 2);
    grid->addWidget(form.backgroundColorCB, 0, 3);
    grid->addWidget(buddyLabel(properties, QStringLiteral("Font &size:"), "fontSizeLabel", form.fontSizeSB), 1, 0);
    grid->addWidget(form.fontSizeSB, 1, 1);
    grid->addWidget(buddyLabel(properties, QStringLiteral("&Frame:"), "frameColorLabel", form.frameColorCB), 1, 2);
    grid->addWidget(form.frameColorCB, 1, 3);
    grid->addWidget(buddyLabel(properties, QStringLiteral("Frame &width:"), "frameWidthLabel", form.frameWidthCB), 2,
                    2);
    grid->addWidget(form.frameWidthCB, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(properties);

    auto* checks = new QHBoxLayout;
    form.preDataPlotCheck = named(new QCheckBox(QStringLiteral("Pre-data plot"), this), "preDataPlotCheck");
    form.clipCheck = named(new QCheckBox(QStringLiteral("Clip to window"), this), "clipCheck");
    form.draggingCheck = named(new QCheckBox(QStringLiteral("Allow dragging"), this), "draggingCheck");
    for (QCheckBox* box : {form.preDataPlotCheck, form.clipCheck, form.draggingCheck})
        checks->addWidget(box);
    layout->addLayout(checks);
    layout->addStretch();

    const ButtonRow buttons = separatedOkCancelRow(this, layout);
    form.okButton = buttons.ok;
    form.cancelButton = buttons.cancel;

    // Tab goes down the left column of the Properties group, text colour and font size, before it
    // turns to the right one.
    setTabOrder(form.xEdit, form.yEdit);
    setTabOrder(form.yEdit, form.textColorCB);
    setTabOrder(form.textColorCB, form.fontSizeSB);
    setTabOrder(form.fontSizeSB, form.backgroundColorCB);
    setTabOrder(form.backgroundColorCB, form.frameColorCB);
    setTabOrder(form.frameColorCB, form.frameWidthCB);
    setTabOrder(form.frameWidthCB, form.preDataPlotCheck);
    setTabOrder(form.preDataPlotCheck, form.clipCheck);
    setTabOrder(form.clipCheck, form.draggingCheck);
    setTabOrder(form.draggingCheck, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);

    const RColorScale* scale = window ? &window->colorScale : nullptr;
    // Each list gives the palette position behind every item of its box. accept() looks up the
    // selected index in it, so the box must not be refilled or reordered without its list.
    textColorIds = setupColorCB(form.textColorCB, scale, 0, 31, 0, 0, 1, textColor);
    keepStoredColor(form.textColorCB, textColorIds, scale, textColor);
    backgroundColorIds = setupColorCB(form.backgroundColorCB, scale, 0, 31, 1, 0, 1, backgroundColor);
    keepStoredColor(form.backgroundColorCB, backgroundColorIds, scale, backgroundColor);
    frameColorIds = setupColorCB(form.frameColorCB, scale, 0, 31, 1, 0, 1, frameColor);
    keepStoredColor(form.frameColorCB, frameColorIds, scale, frameColor);
    // Item 0 stands for width -1, so width 2 selects item 3; accept() subtracts the 1 again.
    setupLineWidthCB(form.frameWidthCB, 1, frameWidth + 1);
    form.fontSizeSB->setRange(1, 99);
    form.fontSizeSB->setSuffix(QStringLiteral(" pt"));
    // The spin box holds whole points, so a stored 12.7 shows as 12.
    form.fontSizeSB->setValue(int(fontSize));
    // The box says the opposite of the flag: ticked means postData is false.
    form.preDataPlotCheck->setChecked(!postData);
    form.clipCheck->setChecked(clipping);
    form.draggingCheck->setChecked(dragging);
}

int DlgGOLegend::exec()
{
    if (!legendTemplate)
        return QDialog::Rejected;
    return RDialog::exec();
}

// Works through looks, position and flags in turn, writing each part as soon as it is found
// changed, and ends accepted if anything was. Nothing is undone later, so no step after the first
// write may reject.
void DlgGOLegend::accept()
{
    if (!legendTemplate) {
        reject();
        return;
    }
    // May be null when the window shows no legend; each write below tests for that.
    auto* shown = static_cast<RLegend*>(window->firstGObjPtr(otLegend));
    int changes = 0;
    // Stores a value and counts it only when it differs. The colour calls pass the stored colour
    // as the fallback, so an index outside the list changes nothing.
    const auto take = [&changes](int& stored, int value) {
        if (stored != value) {
            stored = value;
            ++changes;
        }
    };
    // Compared in whole points: a stored 12.7 and a shown 12 count as equal, and 12.7 is kept.
    if (form.fontSizeSB->value() != int(fontSize)) {
        fontSize = form.fontSizeSB->value();
        ++changes;
    }
    take(textColor, textColorIds.value(form.textColorCB->currentIndex(), textColor));
    take(backgroundColor, backgroundColorIds.value(form.backgroundColorCB->currentIndex(), backgroundColor));
    take(frameColor, frameColorIds.value(form.frameColorCB->currentIndex(), frameColor));
    take(frameWidth, form.frameWidthCB->currentIndex() - 1);
    if (changes > 0) {
        // Both legends get the full set of looks, so a difference between them in any of these
        // values ends here too.
        for (RLegend* legend : {legendTemplate, shown}) {
            if (legend)
                legend->setProperties(fontSize, textColor, backgroundColor, frameColor, LineWidth(frameWidth));
        }
    }

    const double newX = fieldValue(form.xEdit, x);
    const double newY = fieldValue(form.yEdit, y);
    // The tolerance absorbs the rounding of the shown text: 1.2345678 shows as 1.23457, about
    // 0.000002 away, and does not count as a move. If either coordinate moved, both are written.
    if (isDifferent(newX, x, 1e-4) || isDifferent(newY, y, 1e-4)) {
        for (RLegend* legend : {legendTemplate, shown}) {
            if (legend) {
                legend->x = newX;
                legend->y = newY;
            }
        }
        ++changes;
    }

    // The pointer to member lets one function serve several flags. The template decides whether
    // there is a change; the shown legend is written only when the template's flag changes, even
    // if its own differed before.
    const auto flag = [&](bool RGObject::*member, bool value) {
        if (legendTemplate->*member == value)
            return;
        legendTemplate->*member = value;
        if (shown)
            shown->*member = value;
        ++changes;
    };
    flag(&RGObject::dragging, form.draggingCheck->isChecked());
    flag(&RGObject::clipping, form.clipCheck->isChecked());
    // The box began as the opposite of postData, so equality means the user switched it. With
    // postData true the box starts unticked; ticking it gives true == true, and the flag turns
    // false.
    if (form.preDataPlotCheck->isChecked() == legendTemplate->postData) {
        legendTemplate->postData = !legendTemplate->postData;
        if (shown)
            shown->postData = legendTemplate->postData;
        // The switch is a change in itself, so the dialog is accepted whatever the count says.
        RDialog::accept();
        return;
    }
    // OK without a change ends like Cancel, so the caller can tell that nothing was written.
    if (changes > 0)
        RDialog::accept();
    else
        reject();
}
