#include "dialogs/views/DlgAnimHeaderTime.h"

#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "dialogs/views/AnimationForm.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "util/Calendar.h"
#include "util/QEL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A twelfth of 364 days: the frames of a year start on the same weekday.
constexpr double yearTwelfth = 91.0 / 3.0;
// The summary record's first day while no station has a date.
constexpr int noFirstDay = 2147483646;
constexpr int periodFrames = 100;

QLabel* rowLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLabel* dash(QWidget* parent, const char* name)
{
    auto* label = new QLabel(QStringLiteral("-"), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

bool readInteger(const QLineEdit* field, int& value)
{
    bool ok = false;
    const int v = field->text().trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

DlgAnimHeaderTime::DlgAnimHeaderTime(QWidget* parent, RDrawingSurface* canvas, int windowNumber,
                                     RCollection* collection, int* day, int* month, int* year, double* step,
                                     double* width, int* count, RAnimation::AnimType type,
                                     RAnimation::AnimSubType* subType, bool* adjustRange, bool* adjustColors)
    : RDialog(parent), canvas(canvas), windowNumber(windowNumber), collection(collection), day(day), month(month),
      year(year), step(step), width(width), count(count), type(type), subType(subType), adjustRange(adjustRange),
      adjustColors(adjustColors)
{
    setObjectName(QStringLiteral("DlgAnimHeaderTime"));
    buildForm();

    int startYear = 2000;
    int startMonth = 1;
    int startDay = 1;
    int frames = periodFrames;
    *step = 1;
    if (type == RAnimation::TimeOfYear) {
        setWindowTitle(QStringLiteral("Animation - Metadata Time of the Year"));
        startYear = 0;
        *step = *width = yearTwelfth;
        frames = 12;
        for (QWidget* w : {static_cast<QWidget*>(form.tlDash2), static_cast<QWidget*>(form.leYear),
                           static_cast<QWidget*>(form.tlFrames), static_cast<QWidget*>(form.sbFrames)})
            w->hide();
    } else {
        const QELCollectionInventory* inventory = collection ? collection->collectionInventory() : nullptr;
        const QELCruiseInfo* summary = inventory ? inventory->summaryCruiseInfo() : nullptr;
        if (summary && summary->minGregorianDay() != noFirstDay && summary->maxGregorianDay() != QEL::missINT32) {
            const int first = summary->minGregorianDay();
            gregorianDate(first, startYear, startMonth, startDay);
            *step = *width = std::max(double(summary->maxGregorianDay() - first) / periodFrames, 1.0);
        }
    }

    form.cbAdjustRange->setEnabled(*adjustRange);
    form.cbAdjustColors->setEnabled(*adjustColors);
    setupMonthCB(form.cbMonth, startMonth, true);
    form.leDay->setText(QStringLiteral("%1").arg(startDay, 2, 10, QLatin1Char('0')));
    form.leYear->setText(startYear > 9999 ? QString::number(startYear)
                                          : QStringLiteral("%1").arg(startYear, 4, 10, QLatin1Char('0')));
    form.leStep->setText(animform::numberText(*step));
    form.leWidth->setText(animform::numberText(*width));
    form.sbFrames->setValue(frames);
    form.cbIntervalType->setCurrentIndex(RAnimation::FixedWidth);
}

void DlgAnimHeaderTime::buildForm()
{
    setWindowTitle(QStringLiteral("Animation - Metadata Time"));
    resize(407, 355);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    form.gbPeriod = new QGroupBox(QStringLiteral("Period"), this);
    form.gbPeriod->setObjectName(QStringLiteral("gbPeriod"));
    auto* grid = new QGridLayout(form.gbPeriod);
    grid->setSpacing(6);
    QWidget* g = form.gbPeriod;
    form.cbMonth = new QComboBox(g);
    form.cbMonth->setObjectName(QStringLiteral("cbMonth"));
    form.tlDash1 = dash(g, "tlDash1");
    form.leDay = animform::lineEdit(g, "leDay");
    form.tlDash2 = dash(g, "tlDash2");
    form.leYear = animform::lineEdit(g, "leYear");
    form.leStep = animform::lineEdit(g, "leStep");
    form.sbFrames = animform::frameCountBox(g, "sbFrames");
    form.cbIntervalType = new QComboBox(g);
    form.cbIntervalType->setObjectName(QStringLiteral("cbIntervalType"));
    for (RAnimation::AnimSubType t :
         {RAnimation::ZeroWidth, RAnimation::FixedWidth, RAnimation::FixedStart, RAnimation::FixedEnd})
        form.cbIntervalType->addItem(RAnimation::subTypeName(t));
    form.leWidth = animform::lineEdit(g, "leWidth");
    form.tlStart = rowLabel(g, QStringLiteral("&Start:"), "tlStart", form.cbMonth);
    form.tlStep = rowLabel(g, QStringLiteral("Step [&days]:"), "tlStep", form.leStep);
    form.tlFrames = rowLabel(g, QStringLiteral("&Number of  frames:"), "tlFrames", form.sbFrames);
    form.tlType = rowLabel(g, QStringLiteral("&Interval type:"), "tlType", form.cbIntervalType);
    form.tlWidth = rowLabel(g, QStringLiteral("Interval Width [days]:"), "tlWidth", nullptr);

    auto* date = new QHBoxLayout;
    date->addWidget(form.cbMonth);
    date->addWidget(form.tlDash1);
    date->addWidget(form.leDay);
    date->addWidget(form.tlDash2);
    date->addWidget(form.leYear);
    date->addStretch();
    // Room for two and five digits, whatever the font.
    const int digit = form.leDay->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    form.leDay->setMinimumWidth(2 * digit + 14);
    form.leDay->setMaximumWidth(2 * digit + 24);
    form.leYear->setMinimumWidth(5 * digit + 14);
    form.leYear->setMaximumWidth(5 * digit + 24);
    grid->addWidget(form.tlStart, 0, 0);
    grid->addLayout(date, 0, 1);
    const QList<QPair<QLabel*, QWidget*>> rows = {{form.tlStep, form.leStep},
                                                  {form.tlFrames, form.sbFrames},
                                                  {form.tlType, form.cbIntervalType},
                                                  {form.tlWidth, form.leWidth}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r + 1, 0);
        grid->addWidget(rows[r].second, r + 1, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(form.gbPeriod);
    layout->addStretch();

    const animform::StyleGroup style = animform::styleGroup(this, false);
    form.gbStyle = style.group;
    form.cbAdjustRange = style.adjustRange;
    form.cbAdjustColors = style.adjustColors;
    layout->addWidget(form.gbStyle);
    const ButtonRow row = okCancelRow(this);
    form.okButton = row.ok;
    form.cancelButton = row.cancel;
    layout->addLayout(row.layout);

    const QList<QWidget*> order
        = {form.cbMonth,        form.leDay,         form.leYear,         form.leStep,   form.sbFrames,
           form.cbIntervalType, form.cbAdjustRange, form.cbAdjustColors, form.okButton, form.cancelButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(form.okButton, &QPushButton::clicked, this, &DlgAnimHeaderTime::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgAnimHeaderTime::reject);
}

void DlgAnimHeaderTime::accept()
{
    *count = form.sbFrames->value();
    *subType = RAnimation::AnimSubType(std::max(form.cbIntervalType->currentIndex(), 0));
    if (!readInteger(form.leDay, *day) || !readInteger(form.leYear, *year)) {
        reject();
        return;
    }
    *month = form.cbMonth->currentIndex() + 1;
    if (!animform::readNumber(form.leStep, *step) || !animform::readNumber(form.leWidth, *width)) {
        reject();
        return;
    }
    *adjustRange = form.cbAdjustRange->isChecked();
    *adjustColors = form.cbAdjustColors->isChecked();
    RDialog::accept();
}
