/*
 * Lets the user set a unit and an origin date that the caller holds behind four pointers. The
 * constructor fills one combo box and three date fields from them, and the helpers above it build
 * the fields, read them back and give month lengths. Nothing goes back through the pointers until
 * accept() has read all three date fields and found a real date, so a refused or cancelled dialog
 * leaves the caller's values as they were.
 */
#include "dialogs/variables/DlgTimeVarSettings.h"

#include "util/host/RMainWindowServices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* centredLabel(QWidget* parent, const QString& text, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment);
    return label;
}

QLineEdit* dateField(QWidget* parent, const char* name, int value, int digits)
{
    // Pads with zeros up to the given width but does not cut: 7 with two digits shows "07", while
    // a year of five digits keeps all five.
    auto* edit = new QLineEdit(QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0')), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(Qt::AlignCenter);
    // Room for the digits beside the frame and the text margins.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 16);
    return edit;
}

// The field's integer, or value when the text reads as none.
int fieldValue(const QLineEdit* edit, int value)
{
    bool ok = false;
    // Base 10 is fixed, so the zero padding from dateField() does no harm: "08" reads as 8. An
    // empty field fails the conversion and gives the fallback.
    const int typed = edit->text().trimmed().toInt(&ok, 10);
    return ok ? typed : value;
}

// Days of the month in the proleptic Gregorian calendar; 0 outside 1 to 12.
int monthLength(int year, int month)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must come before the table lookup, which month 0 or 13 would read out of bounds.
    if (month < 1 || month > 12)
        return 0;
    // Century years are leap only when 400 divides them: February has 29 days in 2000 but 28 in
    // 1900.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

} // namespace

DlgTimeVarSettings::DlgTimeVarSettings(RMainWindowServices* parent, int* unit, int* year, int* month, int* day)
    : RDialog(parent ? parent->mainWidget() : nullptr), unit(unit), year(year), month(month), day(day)
{
    setObjectName(QStringLiteral("DlgTimeVarSettings"));
    setWindowTitle(QStringLiteral("Time Variable Settings"));
    resize(390, 92);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(centredLabel(this, QStringLiteral("Time ["), Qt::AlignRight | Qt::AlignVCenter));
    form.unitComboBox = new QComboBox(this);
    form.unitComboBox->setObjectName(QStringLiteral("unitComboBox"));
    form.unitComboBox->addItems({QStringLiteral("years"), QStringLiteral("days"), QStringLiteral("hours")});
    // Each of the four pointers may be null; the form then starts from a default, the first unit
    // and 0000 - 01 - 01.
    form.unitComboBox->setCurrentIndex(unit ? *unit : 0);
    row->addWidget(form.unitComboBox, 4);
    row->addWidget(centredLabel(this, QStringLiteral("since")));
    form.yearEdit = dateField(this, "yearEdit", year ? *year : 0, 4);
    row->addWidget(form.yearEdit, 3);
    row->addWidget(centredLabel(this, QStringLiteral(" - ")));
    form.monthEdit = dateField(this, "monthEdit", month ? *month : 1, 2);
    row->addWidget(form.monthEdit, 1);
    row->addWidget(centredLabel(this, QStringLiteral(" - ")));
    form.dayEdit = dateField(this, "dayEdit", day ? *day : 1, 2);
    row->addWidget(form.dayEdit, 1);
    row->addWidget(centredLabel(this, QStringLiteral("]")));
    layout->addLayout(row);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    buttonRow->addWidget(form.okButton);
    form.cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    form.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    form.cancelButton->setAutoDefault(false);
    buttonRow->addWidget(form.cancelButton);
    layout->addLayout(buttonRow);

    connect(form.okButton, &QPushButton::clicked, this, &DlgTimeVarSettings::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgTimeVarSettings::reject);
}

void DlgTimeVarSettings::accept()
{
    const int y = fieldValue(form.yearEdit, year ? *year : 0);
    const int m = fieldValue(form.monthEdit, month ? *month : 1);
    const int d = fieldValue(form.dayEdit, day ? *day : 1);
    // Time values counted from a month 13 or a day 0 would count from no date at all.
    if (d < 1 || d > monthLength(y, m)) {
        messageBox(appWin(), windowTitle(), QStringLiteral("The origin is not a valid date."), QString(), 2);
        return;
    }
    // All checks are done by now, so the values are written together or not at all.
    if (unit)
        *unit = form.unitComboBox->currentIndex();
    if (year)
        *year = y;
    if (month)
        *month = m;
    if (day)
        *day = d;
    QDialog::accept();
}
