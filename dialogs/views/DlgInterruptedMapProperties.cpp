#include "dialogs/views/DlgInterruptedMapProperties.h"

#include "dialogs/views/FormWidgets.h"
#include "ui/ButtonRow.h"
#include "util/host/RMainWindowServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

DlgInterruptedMapProperties::DlgInterruptedMapProperties(RMainWindowServices* mainWindow, QString* titleText,
                                                         QString* labelText, QString* noticeText, double* factor,
                                                         int* dpi, bool* south, bool* north, bool* transparency)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), title(titleText), label(labelText),
      copyright(noticeText), fontFactor(factor), resolution(dpi), southPolar(south), northPolar(north),
      transparent(transparency)
{
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgInterruptedMapProperties"));
    setWindowTitle(QStringLiteral("Interrupted Map Properties"));
    auto* layout = new QVBoxLayout(this);

    auto* grid = new QGridLayout;
    form.leTitle = named(new QLineEdit(this), "leTitle");
    form.leLabel = named(new QLineEdit(this), "leLabel");
    form.leCpyR = named(new QLineEdit(this), "leCpyR");
    form.sbFontSize = named(new QSpinBox(this), "sbFontSize");
    form.sbFontSize->setRange(10, 300);
    form.sbFontSize->setSingleStep(5);
    form.sbFontSize->setSuffix(QStringLiteral(" %"));
    form.sbDPI = named(new QSpinBox(this), "sbDPI");
    form.sbDPI->setRange(10, 500);
    form.sbDPI->setSingleStep(10);
    form.sbDPI->setSuffix(QStringLiteral(" dpi"));
    const struct
    {
        const char* text;
        const char* name;
        QWidget* field;
    } rows[] = {
        {"Title:", "tlTitle", form.leTitle},   {"Label:", "tlLabel", form.leLabel},
        {"Copyright:", "tlCpyR", form.leCpyR}, {"FontSize:", "tlFontSize", form.sbFontSize},
        {"Resolution: ", "label", form.sbDPI},
    };
    int at = 0;
    for (const auto& row : rows) {
        grid->addWidget(named(new QLabel(QLatin1String(row.text), this), row.name), at, 0);
        grid->addWidget(row.field, at++, 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 280);
    layout->addLayout(grid);

    form.cbSouthPolar = named(new QCheckBox(QStringLiteral("Draw south polar map"), this), "cbSouthPolar");
    form.cbNorthPolar = named(new QCheckBox(QStringLiteral("Draw north polar map"), this), "cbNorthPolar");
    form.cbTransparency = named(new QCheckBox(QStringLiteral("Transparent background"), this), "cbTransparency");
    for (QCheckBox* box : {form.cbSouthPolar, form.cbNorthPolar, form.cbTransparency})
        layout->addWidget(box);

    const ButtonRow buttons = separatedOkCancelRow(this, layout);
    form.pbOK = named(buttons.ok, "pbOK");
    form.pbCancel = named(buttons.cancel, "pbCancel");

    form.leTitle->setText(*title);
    form.leLabel->setText(*label);
    form.leCpyR->setText(*copyright);
    // Truncated, yet a factor that OK wrote as 0.58 (57.99999... %) shows as the 58 % it came from.
    form.sbFontSize->setValue(int(std::floor(*fontFactor * 100 + 1e-6)));
    form.sbDPI->setValue(*resolution);
    form.cbSouthPolar->setChecked(*southPolar);
    form.cbNorthPolar->setChecked(*northPolar);
    if (transparent)
        form.cbTransparency->setChecked(*transparent);
    else
        form.cbTransparency->setEnabled(false);
}

void DlgInterruptedMapProperties::accept()
{
    *title = form.leTitle->text();
    *label = form.leLabel->text();
    *copyright = form.leCpyR->text();
    *fontFactor = form.sbFontSize->value() * 0.01;
    *resolution = form.sbDPI->value();
    *southPolar = form.cbSouthPolar->isChecked();
    *northPolar = form.cbNorthPolar->isChecked();
    if (transparent)
        *transparent = form.cbTransparency->isChecked();
    RDialog::accept();
}
