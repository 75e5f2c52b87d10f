#pragma once

#include <QString>

class QLabel;
class QWidget;

// The frame that the set-up wizard's pages share: the bold heading and the two rules.
namespace NcePageForm {

// Sizes the page to the wizard's area above its buttons and adds the heading and the rules.
QLabel* addFrame(QWidget* page, const QString& heading);
QLabel* addLabel(QWidget* page, const char* name, const QString& text, int x, int y, int w, int h);

} // namespace NcePageForm
