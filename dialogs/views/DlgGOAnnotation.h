#pragma once

#include "dialogs/views/DlgGObject.h"

class RMainWindowServices;

// The text, position, alignment code, colours, font size, orientation and frame of an annotation
// and its three flags; with the position locked the position is not offered.
class DlgGOAnnotation : public DlgGObject
{
public:
    DlgGOAnnotation(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool justCreated,
                    bool lockPosition);
    QString dialogName() const override { return QStringLiteral("DlgGOAnnotation"); }

    bool lockPosition;
    QString text;
    double x = 0;
    double y = 0;
    double fontSize = -1;
    double orientation = 0;
    // RTextAlign code 0 to 8.
    int alignment = 0;
    int textColor = 0;
    int backgroundColor = -1;
    int frameColor = -1;
    int frameWidth = -1;
    int frameStyle = 0;

protected:
    void apply() override;
};
