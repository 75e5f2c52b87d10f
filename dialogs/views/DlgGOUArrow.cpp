/*
 * Edits the look of a window's unit arrows through the template the window keeps. The constructor
 * reads the template into members and fills the widgets from them, and also looks for a unit arrow
 * at the identifier. On OK the members take over what the user changed, and the result goes to the
 * template and to the clicked arrow if there is one. exec and accept both refuse when there is no
 * template or the identifier finds another kind of object.
 */
#include "dialogs/views/DlgGOUArrow.h"

#include "dialogs/views/SymbolStyleForm.h"
#include "drawing/RWindow.h"
#include "gobjects/RUnitArrow.h"
#include "ui/ComboBoxSetup.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The colours offered whatever the palette holds.
constexpr int lastOfferedColor = 31;

} // namespace

DlgGOUArrow::DlgGOUArrow(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgGOUArrow"));
    setWindowTitle(QStringLiteral("Unit Arrow - Properties"));

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QString(), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* textColorCB = namedWidget<QComboBox>(group, "TextColor");
    auto* backgroundCB = namedWidget<QComboBox>(group, "BackgroundColor");
    fontSizeSB = namedSpinBox(group, "fontSize", 1, 99, QStringLiteral(" pt"));
    fontSizeSB->setValue(12);
    auto* frameCB = namedWidget<QComboBox>(group, "BorderColor");
    arrowLengthSB = namedSpinBox(group, "arrowLength", 1, 99, QStringLiteral(" mm"));
    arrowLengthSB->setValue(10);
    borderWidthCB = namedWidget<QComboBox>(group, "BorderWidth");
    auto* grid = new QGridLayout(group);
    const struct
    {
        const char* label;
        const char* name;
        QWidget* field;
    } cells[]
        = {{"&Text color:", "TextLabel1_2", textColorCB},       {"&Background:", "TextLabel1", backgroundCB},
           {"Font &size:", "TextLabel1_2_2", fontSizeSB},       {"&Frame:", "TextLabel1_3", frameCB},
           {"&Arrow length:", "TextLabel1_2_3", arrowLengthSB}, {"Frame &width:", "TextLabel1_3_2", borderWidthCB}};
    // Two label and field pairs share a row: i = 3 gives row 1 and column 2, so the label stands
    // in column 2 and its field in column 3.
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2, column = (i % 2) * 2;
        grid->addWidget(buddyLabel(group, QString::fromUtf8(cells[i].label), cells[i].name, cells[i].field), row,
                        column);
        grid->addWidget(cells[i].field, row, column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(group);

    flags = displayFlagBoxes(this, "CheckBox2");
    layout->addLayout(flags.row());
    closingButtons(this, layout, "PBOK", "PBCancel");

    RWindow* window = view ? view->window(id.windowNumber, true) : nullptr;
    unitTemplate = window ? window->unitArrowTemplate.get() : nullptr;
    RGObject* clicked = window ? window->gObject(id) : nullptr;
    // The kind is tested before the cast because the identifier can name any graphics object.
    if (clicked && clicked->objType == otUnitArrow)
        arrow = static_cast<RUnitArrow*>(clicked);
    // Finding nothing at the identifier is allowed and edits the template alone; only a found
    // object of another kind blocks the dialog.
    wrongKind = clicked && !arrow;
    if (unitTemplate) {
        unitTemplate->properties(arrowLength, arrowColor, textColor, fontSize, backgroundColor, frameColor, frameWidth);
        flags.show(unitTemplate);
    }

    const RColorScale* scale = window ? &window->colorScale : nullptr;
    textChoice = std::make_unique<GOColorChoice>(textColorCB, 0, lastOfferedColor, false);
    textChoice->fill(scale, textColor);
    backgroundChoice = std::make_unique<GOColorChoice>(backgroundCB, 0, lastOfferedColor, true);
    backgroundChoice->fill(scale, backgroundColor);
    frameChoice = std::make_unique<GOColorChoice>(frameCB, 0, lastOfferedColor, true);
    frameChoice->fill(scale, frameColor);
    // Entry 0 stands for no frame, so a width of -1 selects entry 0; accept subtracts the one
    // again.
    setupLineWidthCB(borderWidthCB, 1, frameWidth + 1);
    fontSizeSB->setValue(int(fontSize));
    // The template holds centimetres and the box shows millimetres: a length of 1 appears as 10.
    arrowLengthSB->setValue(tenthsOf(arrowLength));
}

DlgGOUArrow::~DlgGOUArrow() = default;

int DlgGOUArrow::exec()
{
    if (!unitTemplate || wrongKind)
        return QDialog::Rejected;
    return RDialog::exec();
}

void DlgGOUArrow::accept()
{
    if (!unitTemplate || wrongKind) {
        reject();
        return;
    }
    int changes = 0;
    if (tenthsOf(arrowLength) != arrowLengthSB->value()) {
        arrowLength = arrowLengthSB->value() / 10.0;
        ++changes;
    }
    // Compared as whole points, as the box shows them: a size of 12.5 appears as 12 and stays 12.5
    // unless the user changes the number.
    if (int(fontSize) != fontSizeSB->value()) {
        fontSize = fontSizeSB->value();
        ++changes;
    }
    takeChange(textColor, textChoice->colorOr(textColor), changes);
    takeChange(backgroundColor, backgroundChoice->color(), changes);
    takeChange(frameColor, frameChoice->color(), changes);
    takeChange(frameWidth, LineWidth(borderWidthCB->currentIndex() - 1), changes);

    // The template is not null at this point, but the arrow may be, so both loops skip a null
    // target.
    RUnitArrow* const targets[] = {unitTemplate, arrow};
    for (RUnitArrow* target : targets) {
        if (!target)
            continue;
        // The clicked arrow receives the full set of values, so after any counted change it
        // matches the template even in properties the user did not touch.
        if (changes > 0)
            target->setProperties(arrowLength, textColor, textColor, fontSize, backgroundColor, frameColor, frameWidth);
    }
    // Compares with the template only, since the boxes show its flags. A changed flag is written
    // to both targets; for an unchanged one the clicked arrow keeps its own value, even if that
    // differs from the template.
    const auto flag = [&](bool RUnitArrow::*field, bool value) {
        if (unitTemplate->*field == value)
            return;
        for (RUnitArrow* target : targets) {
            if (target)
                target->*field = value;
        }
        ++changes;
    };
    flag(&RUnitArrow::dragging, flags.dragging->isChecked());
    flag(&RUnitArrow::clipping, flags.clip->isChecked());
    // The box holds the opposite of postData, so equality means a change: with postData true and
    // the box checked, both targets get false.
    if (unitTemplate->postData == flags.preData->isChecked()) {
        flag(&RUnitArrow::postData, !flags.preData->isChecked());
        RDialog::accept();
        return;
    }
    if (changes == 0)
        reject();
    else
        RDialog::accept();
}
