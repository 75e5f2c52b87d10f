/*
 * Shows one block of minimum and maximum fields for each axis of a data window and applies what
 * was typed when OK is pressed. The constructor finds the window, and fillBlock writes its ranges
 * into the fields and reads them back as the initial values. accept gets the entries through
 * enteredRange, compares them with those initial values and hands changed ranges to the view, or
 * to its map window under a map projection. Blocks, captions and axis numbers share one index, so
 * RProjector's X, Y and Z must stay 0, 1 and 2.
 */
#include "dialogs/views/DlgAxisRanges.h"

#include "datawindows/RDataWindow.h"
#include "dialogs/views/AxisDialogForms.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "views/RView.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Initial and entered values differ beyond what the fields' digits resolve.
constexpr double rangeTolerance = 1e-8;

const char* const captions[] = {"X Axis: %1", "Y Axis: %1", "Z Axis: %1"};
const char* const axisNames[] = {"X", "Y", "Z"};

QLabel* fieldLabel(QWidget* parent, const QString& text, const QString& name, QLineEdit* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

} // namespace

DlgAxisRanges::DlgAxisRanges(QWidget* parent, RView* view, int windowId, bool synchronize)
    : RDialog(parent), view(view), windowId(windowId), synchronize(synchronize)
{
    setObjectName(QStringLiteral("DlgAxisRanges"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(314, 437);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    for (int axis = 0; axis < 3; ++axis) {
        Block& block = blocks[axis];
        const QString name = QLatin1String(axisNames[axis]);
        block.caption = new QLabel(this);
        block.caption->setObjectName(QStringLiteral("tl%1Axis").arg(name));
        layout->addWidget(block.caption);
        auto* grid = new QGridLayout;
        grid->setSpacing(6);
        block.leMin = new QLineEdit(this);
        block.leMin->setObjectName(QStringLiteral("le%1Min").arg(name));
        block.tlMin = fieldLabel(this, QStringLiteral("Minimum:"), QStringLiteral("tl%1Min").arg(name), block.leMin);
        block.leMax = new QLineEdit(this);
        block.leMax->setObjectName(QStringLiteral("le%1Max").arg(name));
        block.tlMax = fieldLabel(this, QStringLiteral("Maximum:"), QStringLiteral("tl%1Max").arg(name), block.leMax);
        grid->addWidget(block.tlMin, 0, 0);
        grid->addWidget(block.leMin, 0, 1);
        grid->addWidget(block.tlMax, 1, 0);
        grid->addWidget(block.leMax, 1, 1);
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
        layout->addSpacing(6);
    }
    layout->addStretch();
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    const ButtonRow buttonRow = okCancelRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
    okButton = buttonRow.ok;
    cancelButton = buttonRow.cancel;
    layout->addLayout(buttonRow.layout);
    // Chains the fields as X minimum, X maximum, Y minimum and so on, then OK and Cancel; previous
    // is null only for the first field, which has nothing to follow.
    QWidget* previous = nullptr;
    for (const Block& block : blocks) {
        for (QWidget* field : {block.leMin, block.leMax}) {
            if (previous)
                setTabOrder(previous, field);
            previous = field;
        }
    }
    setTabOrder(previous, okButton);
    setTabOrder(okButton, cancelButton);
    connect(okButton, &QPushButton::clicked, this, &DlgAxisRanges::accept);
    connect(cancelButton, &QPushButton::clicked, this, &DlgAxisRanges::reject);

    setWindowTitle(QStringLiteral("Set Axis Ranges"));
    // Window numbers start at 1 and the list at 0: number 1 takes entry 0, while 0, -1, or 3 with
    // two windows fail the test and leave window null.
    if (view && windowId >= 1 && windowId <= view->dataWins.size())
        window = view->dataWins.at(windowId - 1);
    // Without a data window the run ends at once (exec).
    if (!window)
        return;
    fillBlock(RProjector::X);
    fillBlock(RProjector::Y);
    // An axis without a variable has no range to show: its fields stay empty and disabled, and
    // accept skips it by the same test.
    if (window->axisVarID(RProjector::Z) == QEL::missINT32) {
        blocks[2].leMin->setEnabled(false);
        blocks[2].leMax->setEnabled(false);
    } else {
        fillBlock(RProjector::Z);
    }
    blocks[0].leMin->selectAll();
    blocks[0].leMin->setFocus();
}

// The constructor cannot end the run itself, so a missing window is dealt with here, before the
// event loop is entered.
int DlgAxisRanges::exec()
{
    if (!window) {
        reject();
        return result();
    }
    return RDialog::exec();
}

void DlgAxisRanges::fillBlock(int axis)
{
    Block& block = blocks[axis];
    const auto id = static_cast<RProjector::AxisID>(axis);
    block.caption->setText(QString::fromLatin1(captions[axis]).arg(toQString(window->axisFullLabel(id))));
    double lo, hi;
    window->getRange(id, lo, hi);
    block.leMin->clear();
    block.leMax->clear();
    // Both texts use one digit count, worked out from the two bounds together. They must be set
    // before shownValue reads them: if 0.123456 appeared as 0.123, initialMin would be 0.123 and
    // OK without an edit would find no difference.
    const int digits = axisfields::boundDigits(lo, hi);
    block.leMin->setText(axisfields::boundText(lo, QEL::missDOUBLE, digits));
    block.leMax->setText(axisfields::boundText(hi, QEL::largeDOUBLE, digits));
    // The initial values are what the user sees, so that a shortened display is no change.
    block.initialMin = axisfields::shownValue(block.leMin, lo);
    block.initialMax = axisfields::shownValue(block.leMax, hi);
}

void DlgAxisRanges::enteredRange(int axis, double& lo, double& hi) const
{
    window->getRange(static_cast<RProjector::AxisID>(axis), lo, hi);
    lo = axisfields::shownValue(blocks[axis].leMin, lo);
    hi = axisfields::shownValue(blocks[axis].leMax, hi);
}

// Only the X projection is asked, and window is used unchecked, so this may be called only where
// window is known to be set.
bool DlgAxisRanges::isMapProjected() const
{
    return window->projector && window->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
}

void DlgAxisRanges::accept()
{
    if (!window) {
        QDialog::reject();
        return;
    }
    // -1 takes the place of the window number to reach the data windows that show the same
    // variables.
    const int selection = synchronize ? -1 : windowId;
    double x0, x1, y0, y1;
    enteredRange(RProjector::X, x0, x1);
    enteredRange(RProjector::Y, y0, y1);
    const Block& xs = blocks[0];
    const Block& ys = blocks[1];
    int count = 0;
    if (isDifferent(x0, xs.initialMin, rangeTolerance) || isDifferent(x1, xs.initialMax, rangeTolerance)
        || isDifferent(y0, ys.initialMin, rangeTolerance) || isDifferent(y1, ys.initialMax, rangeTolerance)) {
        if (isMapProjected()) {
            // Longitudes west to east and latitudes south to north; the pole stays.
            if (view->mapWin && view->mapWin->setDomain(x0, x1, y0, y1, false)) {
                // Reached only when the map took the new domain. The old drawing is erased before
                // the view is told the new extent as a share of the old: longitudes 0 to 360
                // narrowed to 30 to 120 give 90 / 360 = 0.25.
                view->mapWin->erase();
                // Extents in degrees; reversed limits, which the map orders, count by their size.
                view->changedGeographicMap(std::fabs((x1 - x0) / (xs.initialMax - xs.initialMin)),
                                           std::fabs((y1 - y0) / (ys.initialMax - ys.initialMin)), false);
                ++count;
            }
        } else {
            // Both axes go, also when only one changed.
            count += view->setRanges(window->axisVarIdentifier(RProjector::X), x0, x1, selection, true);
            count += view->setRanges(window->axisVarIdentifier(RProjector::Y), y0, y1, selection, true);
        }
    }
    // Z has its own test and goes through setRanges even under a map projection, since the map
    // domain covers only longitude and latitude.
    if (window->axisVarID(RProjector::Z) != QEL::missINT32) {
        double z0, z1;
        enteredRange(RProjector::Z, z0, z1);
        const Block& zs = blocks[2];
        if (isDifferent(z0, zs.initialMin, rangeTolerance) || isDifferent(z1, zs.initialMax, rangeTolerance))
            count += view->setRanges(window->axisVarIdentifier(RProjector::Z), z0, z1, selection, false);
    }
    // An edited field alone is not enough: when setDomain refuses or the setRanges calls return 0,
    // count stays 0 and the run ends rejected.
    if (count > 0)
        QDialog::accept();
    else
        QDialog::reject();
}
