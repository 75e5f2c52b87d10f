#pragma once

#include "dialogs/views/DlgGObject.h"
#include "dialogs/views/GObjectPlacement.h"
#include "drawing/RTextAlign.h"
#include "gobjects/RAnnotation.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RAnnotation;
class RMainWindowServices;

// The text, position, alignment, colours, font size, orientation and frame width of an annotation,
// the window that owns it, the window whose coordinates its position uses, and its three flags.
// With the position locked, position, owner and coordinates are shown but not offered.
class DlgGOAnnotation : public DlgGObject
{
    Q_OBJECT

public:
    DlgGOAnnotation(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool justCreated,
                    bool lockPosition);
    ~DlgGOAnnotation() override;
    QString dialogName() const override { return QStringLiteral("DlgGOAnnotation"); }

    // Ends accepted with a text and a change, or with a text for a new annotation; else rejected.
    void accept() override;

    // The controls, named as their fields.
    struct Form
    {
        QLineEdit* leText = nullptr;
        QLineEdit* leX = nullptr;
        QLineEdit* leY = nullptr;
        QComboBox* cbHAlign = nullptr;
        QComboBox* cbVAlign = nullptr;
        QComboBox* cbTextColor = nullptr;
        QComboBox* cbBackground = nullptr;
        QComboBox* cbFrameColor = nullptr;
        QSpinBox* sbFontSize = nullptr;
        QSpinBox* sbOrientation = nullptr;
        QComboBox* cbFrameWidth = nullptr;
        QComboBox* cbOwner = nullptr;
        QComboBox* cbCoordinates = nullptr;
        QCheckBox* chPreData = nullptr;
        QCheckBox* chClip = nullptr;
        QCheckBox* chDragging = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } form;

public slots:
    // Item 0 the canvas, item 1 the owner; the position is converted so that it keeps its place.
    void processCoordSysChange(int item);
    // Item 0 the canvas, 1 the map, n + 1 data window n; colours and coordinates follow.
    void processOwnerChange(int item);

protected:
    // Writes what the controls changed; for an answer that accepted the form without OK as well.
    void apply() override;

private:
    // The annotation's properties as the dialog reads and writes them.
    struct Values
    {
        QString text;
        double x = 0;
        double y = 0;
        double fontSize = -1;
        double orientation = 0;
        RTextAlign alignment;
        int textColor = 0;
        int backgroundColor = -1;
        int frameColor = -1;
        LineWidth frameWidth = lwNone;
        LineStyle frameStyle = lsSolid;
        RAnnotationType type = atUser;
    };
    // What OK would write: the properties, their changed count and the flags, windows and owner.
    struct Outcome
    {
        Values values;
        int propertyChanges = 0;
        bool postData = false;
        bool clipping = false;
        bool dragging = false;
        int ownerId = -1;
        int coordId = -1;
        // Everything beyond the properties that differs.
        int otherChanges = 0;
    };

    void buildForm();
    void fillControls();
    // The position fields as numbers; a field that does not read as one keeps the value.
    void readPosition(double& x, double& y) const;
    void writePosition(double x, double y);
    Outcome outcome() const;
    void setColorChoices();

    bool lockPosition;
    RAnnotation* annotation = nullptr;
    Values stored;
    int ownerId = -1;
    RWindow* ownerWindow = nullptr;
    int coordId = -1;
    int initialCoordId = -1;
    // The working position in the coordinates of coordId.
    double x = 0;
    double y = 0;
    // The position and font size as first shown: untouched fields are no change.
    double shownX = 0;
    double shownY = 0;
    int shownFontSize = 1;
    std::unique_ptr<GOColorChoice> textColors;
    std::unique_ptr<GOColorChoice> backgroundColors;
    std::unique_ptr<GOColorChoice> frameColors;
};
