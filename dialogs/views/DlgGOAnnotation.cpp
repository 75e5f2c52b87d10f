#include "dialogs/views/DlgGOAnnotation.h"

#include "gobjects/RAnnotation.h"

DlgGOAnnotation::DlgGOAnnotation(RMainWindowServices*, RView* view, const GOIdentifier& id, bool justCreated, bool lock)
    : DlgGObject(view, id, justCreated, QStringLiteral("Annotation - Properties")), lockPosition(lock)
{
    if (takeObject(otAnnotation)) {
        RTextAlign align;
        LineWidth width = lwNone;
        LineStyle style = lsSolid;
        RAnnotationType type = atUser;
        static_cast<RAnnotation*>(object)->properties(text, x, y, fontSize, orientation, align, textColor,
                                                      backgroundColor, frameColor, width, style, type);
        alignment = align.alignment();
        frameWidth = width;
        frameStyle = style;
    }
    addText(QStringLiteral("Text"), &text);
    if (!lockPosition) {
        addDouble(QStringLiteral("X"), &x, -1e12, 1e12);
        addDouble(QStringLiteral("Y"), &y, -1e12, 1e12);
    }
    addDouble(QStringLiteral("Font size"), &fontSize, -1, 999);
    addDouble(QStringLiteral("Orientation"), &orientation, -360, 360);
    addInt(QStringLiteral("Alignment"), &alignment, 0, 8);
    addInt(QStringLiteral("Text colour"), &textColor, -1, 255);
    addInt(QStringLiteral("Background"), &backgroundColor, -1, 255);
    addInt(QStringLiteral("Frame colour"), &frameColor, -1, 255);
    addInt(QStringLiteral("Frame width"), &frameWidth, -1, 7);
    addInt(QStringLiteral("Frame style"), &frameStyle, 0, 4);
    finishForm();
}

void DlgGOAnnotation::apply()
{
    auto* annotation = static_cast<RAnnotation*>(object);
    annotation->setProperties(text, x, y, fontSize, orientation, RTextAlign(RTextAlign::TA(alignment)), textColor,
                              backgroundColor, frameColor, LineWidth(frameWidth), LineStyle(frameStyle),
                              annotation->annotationType);
    applyFlags(annotation);
}
