/*
 * Shows one annotation's properties in a form and works out what the user changed. The constructor
 * builds the controls, reads the annotation into stored and fills the controls from it. While the
 * form is open, the two combo box slots keep the owner, the coordinate window and the working
 * position in step. outcome() compares the controls with the annotation without writing anything;
 * accept() uses it to choose between accepting and rejecting, and apply() calls it again to do the
 * writing.
 */
#include "dialogs/views/DlgGOAnnotation.h"

#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "ui/ComboBoxSetup.h"
#include "util/NumericRanges.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The three colour boxes are given the palette positions 0 to 31.
const int lastOfferedColor = 31;
// Both sides of the comparison are parsed from field text, so an untouched field gives exactly the
// number it gave at the start.
const double positionTolerance = 1e-9;

// The parent given here owns the widget until a later setParent or layout moves it into a group
// box.
template<typename W> W* named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The label's name is built from the buddy's, so the buddy must be named first: "leX" gives
// "leXLabel". The buddy link also lets the label's mnemonic move the focus to the control.
QLabel* buddyLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(buddy->objectName() + QStringLiteral("Label"));
    label->setBuddy(buddy);
    return label;
}

// Typed numbers use the C locale's syntax whatever the user's locale.
bool readNumber(const QLineEdit* edit, double& value)
{
    bool ok = false;
    const double read = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    if (ok)
        value = read;
    return ok;
}

// Six significant digits, so 1234.5678 shows as 1234.57. The text can therefore differ from the
// stored number, which is why outcome() does not compare it with that number.
QString shownNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// The form is built before the object is looked up because fillControls() writes into it. If the
// lookup fails, annotation stays null, the controls stay unfilled, the two slots do nothing and
// accept() rejects.
DlgGOAnnotation::DlgGOAnnotation(RMainWindowServices*, RView* view, const GOIdentifier& id, bool justCreated, bool lock)
    : DlgGObject(view, id, justCreated, QStringLiteral("Annotation - Properties")), lockPosition(lock)
{
    setObjectName(QStringLiteral("DlgGOAnnotation"));
    buildForm();
    if (takeObject(otAnnotation)) {
        // The cast relies on the type code just passed to takeObject.
        annotation = static_cast<RAnnotation*>(object);
        annotation->properties(stored.text, stored.x, stored.y, stored.fontSize, stored.orientation, stored.alignment,
                               stored.textColor, stored.backgroundColor, stored.frameColor, stored.frameWidth,
                               stored.frameStyle, stored.type);
        ownerId = id.windowNumber;
        // ownerWindow follows the owner box from here on, while window stays the annotation's
        // present owner until apply() moves it.
        ownerWindow = window;
        fillControls();
    }
    // Locking disables these four controls, and outcome() skips the position fields as well.
    for (QWidget* w : {static_cast<QWidget*>(form.leX), static_cast<QWidget*>(form.leY),
                       static_cast<QWidget*>(form.cbOwner), static_cast<QWidget*>(form.cbCoordinates)})
        w->setEnabled(!lockPosition);
}

DlgGOAnnotation::~DlgGOAnnotation() = default;

// Creates every control and connects the signals, but puts in no values. The colour choices come
// last because they wrap combo boxes made earlier.
void DlgGOAnnotation::buildForm()
{
    resize(411, 464);
    // The frame's own form layout holds this form as its only row.
    auto* content = new QWidget(this);
    // The outer margins are cleared so that only the content widget's own margin of 11 remains.
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(content);
    auto* main = new QVBoxLayout(content);
    main->setSpacing(6);
    main->setContentsMargins(11, 11, 11, 11);

    auto* textRow = new QHBoxLayout;
    form.leText = named<QLineEdit>(content, "leText");
    textRow->addWidget(buddyLabel(content, QStringLiteral("T&ext:"), form.leText));
    textRow->addWidget(form.leText);
    main->addLayout(textRow);

    // Makes a titled group with two rows of label and control. The controls arrive as children of
    // content and are moved into the group; they must already be named, since buddyLabel derives
    // the label names from theirs. A labelWidth of 0 sets no minimum.
    const auto pairGroup = [content](const QString& title, const char* name, const QString& first, QWidget* a,
                                     const QString& second, QWidget* b, int labelWidth) {
        auto* group = new QGroupBox(title, content);
        group->setObjectName(QLatin1String(name));
        auto* grid = new QGridLayout(group);
        QLabel* la = buddyLabel(group, first, a);
        QLabel* lb = buddyLabel(group, second, b);
        la->setMinimumWidth(labelWidth);
        lb->setMinimumWidth(labelWidth);
        a->setParent(group);
        b->setParent(group);
        grid->addWidget(la, 0, 0);
        grid->addWidget(a, 0, 1);
        grid->addWidget(lb, 1, 0);
        grid->addWidget(b, 1, 1);
        grid->setColumnStretch(1, 1);
        return group;
    };
    form.leX = named<QLineEdit>(content, "leX");
    form.leY = named<QLineEdit>(content, "leY");
    form.cbHAlign = named<QComboBox>(content, "cbHAlign");
    form.cbVAlign = named<QComboBox>(content, "cbVAlign");
    auto* placeRow = new QHBoxLayout;
    placeRow->addWidget(pairGroup(QStringLiteral("Position"), "gbPosition", QStringLiteral("&X:"), form.leX,
                                  QStringLiteral("&Y:"), form.leY, 89));
    placeRow->addWidget(pairGroup(QStringLiteral("Alignment"), "gbAlignment", QStringLiteral("&X:"), form.cbHAlign,
                                  QStringLiteral("&Y:"), form.cbVAlign, 0));
    main->addLayout(placeRow);

    auto* properties = new QGroupBox(QStringLiteral("Properties"), content);
    properties->setObjectName(QStringLiteral("gbProperties"));
    auto* grid = new QGridLayout(properties);
    form.cbTextColor = named<QComboBox>(properties, "cbTextColor");
    form.cbBackground = named<QComboBox>(properties, "cbBackground");
    form.cbFrameColor = named<QComboBox>(properties, "cbFrameColor");
    form.sbFontSize = named<QSpinBox>(properties, "sbFontSize");
    form.sbFontSize->setRange(1, 99);
    form.sbFontSize->setSuffix(QStringLiteral(" pt"));
    form.sbOrientation = named<QSpinBox>(properties, "sbOrientation");
    form.sbOrientation->setRange(-180, 180);
    form.sbOrientation->setSingleStep(5);
    form.sbOrientation->setSuffix(QStringLiteral(" ") + QChar(0x00B0));
    form.cbFrameWidth = named<QComboBox>(properties, "cbFrameWidth");
    // Laid out as on screen, two label and control pairs to a row. Pair c puts its label in grid
    // column 2c and its control in 2c + 1, so the second pair takes columns 2 and 3; the control
    // columns 1 and 3 get the stretch below.
    const struct
    {
        const char* text;
        QWidget* control;
    } cells[3][2] = {{{"&Text color:", form.cbTextColor}, {"&Background:", form.cbBackground}},
                     {{"Font &size:", form.sbFontSize}, {"&Frame color:", form.cbFrameColor}},
                     {{"&Orientation:", form.sbOrientation}, {"Frame &width:", form.cbFrameWidth}}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            grid->addWidget(buddyLabel(properties, QString::fromUtf8(cells[r][c].text), cells[r][c].control), r, 2 * c);
            grid->addWidget(cells[r][c].control, r, 2 * c + 1);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    main->addWidget(properties);

    form.cbOwner = named<QComboBox>(content, "cbOwner");
    form.cbCoordinates = named<QComboBox>(content, "cbCoordinates");
    auto* ownership = new QGroupBox(QStringLiteral("Ownership"), content);
    ownership->setObjectName(QStringLiteral("gbOwnership"));
    auto* ownerRow = new QHBoxLayout(ownership);
    form.cbOwner->setParent(ownership);
    form.cbCoordinates->setParent(ownership);
    ownerRow->addWidget(buddyLabel(ownership, QStringLiteral("Ow&ner:"), form.cbOwner));
    ownerRow->addWidget(form.cbOwner, 1);
    ownerRow->addWidget(buddyLabel(ownership, QStringLiteral("Coordin&ates:"), form.cbCoordinates));
    ownerRow->addWidget(form.cbCoordinates, 1);
    main->addWidget(ownership);

    auto* flags = new QHBoxLayout;
    form.chPreData = named<QCheckBox>(content, "chPreData");
    form.chPreData->setText(QStringLiteral("Pre-data plot"));
    form.chClip = named<QCheckBox>(content, "chClip");
    form.chClip->setText(QStringLiteral("Clip to window"));
    form.chDragging = named<QCheckBox>(content, "chDragging");
    form.chDragging->setText(QStringLiteral("Allow dragging"));
    for (QCheckBox* box : {form.chPreData, form.chClip, form.chDragging})
        flags->addWidget(box);
    main->addLayout(flags);
    main->addStretch();

    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    main->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    form.okButton = named<QPushButton>(content, "okButton");
    form.okButton->setText(QStringLiteral("OK"));
    form.okButton->setDefault(true);
    form.cancelButton = named<QPushButton>(content, "cancelButton");
    form.cancelButton->setText(QStringLiteral("Cancel"));
    // Without this, Cancel would become the default button on getting the focus, and Enter would
    // then cancel.
    form.cancelButton->setAutoDefault(false);
    buttons->addWidget(form.okButton);
    buttons->addWidget(form.cancelButton);
    main->addLayout(buttons);

    // The order goes down the left column of the Properties group before the right one, unlike the
    // order of creation. A new control needs a place in this list, or Tab reaches it out of turn.
    QWidget* const order[]
        = {form.leText,       form.leX,        form.leY,           form.cbHAlign,     form.cbVAlign,
           form.cbTextColor,  form.sbFontSize, form.sbOrientation, form.cbBackground, form.cbFrameColor,
           form.cbFrameWidth, form.cbOwner,    form.cbCoordinates, form.chPreData,    form.chClip,
           form.chDragging,   form.okButton,   form.cancelButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(form.okButton, &QPushButton::clicked, this, &DlgGOAnnotation::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // activated is emitted for the user's choice only, not when code sets the index. Refilling the
    // coordinates box in processOwnerChange() therefore does not start a second conversion.
    connect(form.cbCoordinates, QOverload<int>::of(&QComboBox::activated), this,
            &DlgGOAnnotation::processCoordSysChange);
    connect(form.cbOwner, QOverload<int>::of(&QComboBox::activated), this, &DlgGOAnnotation::processOwnerChange);

    textColors = std::make_unique<GOColorChoice>(form.cbTextColor, 0, lastOfferedColor, false);
    backgroundColors = std::make_unique<GOColorChoice>(form.cbBackground, 0, lastOfferedColor, true);
    frameColors = std::make_unique<GOColorChoice>(form.cbFrameColor, 0, lastOfferedColor, true);
}

// Needs annotation, stored, ownerId and ownerWindow to be set. It also records the starting values
// that outcome() later compares with.
void DlgGOAnnotation::fillControls()
{
    form.leText->setText(stored.text);
    form.leText->selectAll();
    x = stored.x;
    y = stored.y;
    writePosition(x, y);
    // Read back from the text, not copied from stored: a stored 1.23456789 shows as 1.23457, and
    // shownX becomes 1.23457 too.
    readPosition(shownX, shownY);
    stored.alignment.setupHAlignCB(form.cbHAlign);
    stored.alignment.setupVAlignCB(form.cbVAlign);
    textColors->fill(&ownerWindow->colorScale, stored.textColor);
    backgroundColors->fill(&ownerWindow->colorScale, stored.backgroundColor);
    frameColors->fill(&ownerWindow->colorScale, stored.frameColor);
    form.sbFontSize->setValue(int(stored.fontSize));
    // Taken from the spin box after it has cut the value to whole points within 1 to 99: a stored
    // -1 is shown and remembered as 1, a stored 12.7 as 12.
    shownFontSize = form.sbFontSize->value();
    form.sbOrientation->setValue(int(stored.orientation));
    // Item 0 stands for width -1, so width 2 selects item 3; outcome() subtracts the 1 again.
    setupLineWidthCB(form.cbFrameWidth, 1, int(stored.frameWidth) + 1);
    // The box says the opposite of the flag: ticked means postData is false.
    form.chPreData->setChecked(!postData);
    form.chClip->setChecked(clipping);
    form.chDragging->setChecked(dragging);
    setupGOOwnerCB(form.cbOwner, ownerId, view->dataWinCount(RDataWindow::AnyScope));
    const int coordinates = view->windowID(annotation->window);
    // A coordinate window that is none of the view's is taken for the owner.
    coordId = coordinates == QEL::missINT32 ? ownerId : coordinates;
    // Recorded after the fallback to the owner, so the fallback alone does not count as a change
    // of coordinates.
    initialCoordId = coordId;
    setupGOCoordCB(form.cbCoordinates, ownerId, coordId);
}

// Each field is read separately, so one unreadable field does not stop the other from being taken.
// The caller must pass in values worth keeping.
void DlgGOAnnotation::readPosition(double& px, double& py) const
{
    readNumber(form.leX, px);
    readNumber(form.leY, py);
}

void DlgGOAnnotation::writePosition(double px, double py)
{
    form.leX->setText(shownNumber(px));
    form.leY->setText(shownNumber(py));
}

// Converts the position from the present coordinate window to the chosen one. With owner 2 and its
// own coordinates, item 0 converts from 2 to -1, and item 1 afterwards converts back from -1 to 2.
void DlgGOAnnotation::processCoordSysChange(int item)
{
    if (!annotation)
        return;
    const int oldId = coordId;
    const int newId = item == 1 ? ownerId : -1;
    // The text must be read while coordId still names the system it was typed in; edits made since
    // the last change are picked up here.
    readPosition(x, y);
    convertGOPoints(view, oldId, newId, &x, &y, 1);
    coordId = newId;
    writePosition(x, y);
}

// Items are window numbers plus one: item 3 is data window 2, item 0 the canvas with number -1.
void DlgGOAnnotation::processOwnerChange(int item)
{
    const int newOwner = item - 1;
    if (!annotation || newOwner == ownerId)
        return;
    // The lookup comes before any assignment, so a window that is not found leaves owner, colours
    // and position as they were.
    RWindow* newWindow = view->window(newOwner, true);
    if (!newWindow)
        return;
    ownerId = newOwner;
    ownerWindow = newWindow;
    setColorChoices();
    // ownerId must already be the new owner, because item 1 is resolved through it, while coordId
    // still holds the old system to convert from. Moving from data window 1 to 2 converts from 1
    // to 2. A canvas owner gives item 0, the canvas coordinates.
    processCoordSysChange(ownerId >= 0 ? 1 : 0);
    // Refilled last, because it needs the coordId that the conversion has just set.
    setupGOCoordCB(form.cbCoordinates, ownerId, coordId);
}

// Each window has its own colour scale, so the boxes are refilled from the new owner's.
void DlgGOAnnotation::setColorChoices()
{
    for (GOColorChoice* choice : {textColors.get(), backgroundColors.get(), frameColors.get()})
        choice->refill(&ownerWindow->colorScale);
}

// Starts from the annotation's current properties and overwrites those whose control differs.
// Values without a control, the frame style and the type, thus pass through unchanged. It must not
// be called while annotation is null.
DlgGOAnnotation::Outcome DlgGOAnnotation::outcome() const
{
    Outcome o;
    Values& v = o.values;
    annotation->properties(v.text, v.x, v.y, v.fontSize, v.orientation, v.alignment, v.textColor, v.backgroundColor,
                           v.frameColor, v.frameWidth, v.frameStyle, v.type);
    int& changes = o.propertyChanges;
    if (form.leText->text() != v.text) {
        v.text = form.leText->text();
        ++changes;
    }
    if (!lockPosition) {
        // Compared with the fields as first shown, so that rounding to the shown digits is no move.
        double px = x;
        double py = y;
        // A field that does not read as a number leaves the working position in px or py.
        readPosition(px, py);
        if (isDifferent(px, shownX, positionTolerance)) {
            v.x = px;
            ++changes;
        }
        if (isDifferent(py, shownY, positionTolerance)) {
            v.y = py;
            ++changes;
        }
    }
    if (v.alignment.setAlign(form.cbHAlign->currentIndex(), form.cbVAlign->currentIndex()))
        ++changes;
    // An untouched size is no change: a stored 12.7 or the window's default (-1) stays.
    if (form.sbFontSize->value() != shownFontSize) {
        v.fontSize = form.sbFontSize->value();
        ++changes;
    }
    // Compared as whole degrees, so a stored 12.7, shown as 12, stays 12.7 until the user picks
    // another angle.
    if (form.sbOrientation->value() != int(v.orientation)) {
        v.orientation = form.sbOrientation->value();
        ++changes;
    }
    const struct
    {
        const GOColorChoice* choice;
        int* color;
    } colors[] = {{textColors.get(), &v.textColor},
                  {backgroundColors.get(), &v.backgroundColor},
                  {frameColors.get(), &v.frameColor}};
    // Each entry ties a colour box to the value it edits, so the three colours share one
    // comparison.
    for (const auto& c : colors) {
        if (c.choice->color() != *c.color) {
            *c.color = c.choice->color();
            ++changes;
        }
    }
    const int width = form.cbFrameWidth->currentIndex() - 1;
    if (width != int(v.frameWidth)) {
        v.frameWidth = LineWidth(width);
        ++changes;
    }

    o.postData = !form.chPreData->isChecked();
    o.clipping = form.chClip->isChecked();
    o.dragging = form.chDragging->isChecked();
    // Each flag that differs from the annotation adds one.
    o.otherChanges = int(o.postData != annotation->postData) + int(o.clipping != annotation->clipping)
        + int(o.dragging != annotation->dragging);
    o.ownerId = form.cbOwner->currentIndex() - 1;
    // Resolved against the newly chosen owner, so with own coordinates a move from window 1 to
    // window 2 changes coordId too. That move counts twice in otherChanges, which does no harm
    // because accept() only asks whether the sum is zero.
    o.coordId = form.cbCoordinates->currentIndex() == 1 ? o.ownerId : -1;
    if (o.coordId != initialCoordId)
        ++o.otherChanges;
    if (o.ownerId != id.windowNumber)
        ++o.otherChanges;
    return o;
}

// Only decides how the dialog ends; the annotation is left to apply().
void DlgGOAnnotation::accept()
{
    if (!annotation) {
        reject();
        return;
    }
    const Outcome o = outcome();
    // Nothing is written without a text: a new annotation is dropped by its creator.
    if (o.values.text.isEmpty() || (o.propertyChanges + o.otherChanges == 0 && !justCreated)) {
        reject();
        return;
    }
    QDialog::accept();
}

void DlgGOAnnotation::apply()
{
    // Worked out afresh, and the empty text is tested again, because apply() can also run for a
    // form that was accepted without OK.
    const Outcome o = outcome();
    if (o.values.text.isEmpty())
        return;
    const Values& v = o.values;
    if (o.propertyChanges > 0)
        annotation->setProperties(v.text, v.x, v.y, v.fontSize, v.orientation, v.alignment, v.textColor,
                                  v.backgroundColor, v.frameColor, v.frameWidth, v.frameStyle, v.type);
    // The flags are written without a test, since an unchanged one gets the value it already has.
    annotation->postData = o.postData;
    annotation->clipping = o.clipping;
    annotation->dragging = o.dragging;
    if (o.coordId != initialCoordId) {
        // If the window is not found, the annotation keeps its present coordinate window.
        if (RWindow* coordinates = view->window(o.coordId, true))
            annotation->window = coordinates;
    }
    if (o.ownerId != id.windowNumber) {
        RWindow* newOwner = view->window(o.ownerId, true);
        // The order of the tests matters: the annotation leaves the old list only once the new
        // owner is known, and joins the new list only if it was really removed. It therefore
        // neither gets lost nor ends up in both lists.
        if (newOwner && newOwner != window && window->gObjList.removeOne(annotation))
            newOwner->gObjList.append(annotation);
    }
}
