/*
 * Places widgets at fixed pixel positions instead of in layouts. Each widget is a child of the
 * page passed in, so Qt deletes it with the page and callers must not delete the returned label.
 */
#include "dialogs/import/NcePageForm.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

namespace NcePageForm {

QLabel* addLabel(QWidget* page, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, h);
    return label;
}

QLabel* addFrame(QWidget* page, const QString& heading)
{
    page->setGeometry(0, 0, 794, 470);
    QLabel* label = addLabel(page, "headingLabel", heading, 10, 10, 631, 22);
    // The counter is raised before use, so the rule at y 30 is named line1 and the one at 450
    // line2.
    int k = 0;
    for (int y : {30, 450}) {
        auto* line = new QFrame(page);
        line->setObjectName(QStringLiteral("line%1").arg(++k));
        line->setGeometry(10, y, 771, 20);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
    }
    return label;
}

} // namespace NcePageForm
