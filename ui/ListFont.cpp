#include "ui/ListFont.h"

#include <QFontDatabase>
#include <QString>

namespace {

const char* const listFamily = "MS Shell Dlg 2";

void substituteListFamily()
{
    const QString family = QString::fromLatin1(listFamily);
    if (QFontDatabase().families().contains(family, Qt::CaseInsensitive) || !QFont::substitutes(family).isEmpty())
        return;
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    QFont::insertSubstitution(family, sans.defaultFamily());
}

} // namespace

QFont listFont()
{
    static const bool substituted = (substituteListFamily(), true);
    (void)substituted;
    return QFont(QString::fromLatin1(listFamily), 8);
}
