// Meta values and info texts of imported files as the dock windows turn them into addresses: the
// first line is the row name, the second the value, the third the dock's EDMO code.
#include "FuzzTarget.h"

#include "app/RDockWidget.h"
#include "util/TextRecords.h"

#include <QUrl>

QUELARA_FUZZ_TARGET(dock_links)
{
    const QStringList lines = QString::fromUtf8(input).split(QLatin1Char('\n'));
    const QString name = lines.value(0);
    const QString value = lines.value(1);
    const QString edmo = lines.value(2);
    if (!containsURL(name, value))
        return;
    const QStringList targets = RDockWidget::addressTargets(name, value, edmo);
    // One target per part, each cut at its first comma and blank.
    if (targets.size() != value.split(QLatin1String(" | ")).size())
        __builtin_trap();
    for (const QString& address : targets) {
        if (address.contains(QLatin1Char(',')) || address.contains(QLatin1Char(' ')))
            __builtin_trap();
        if (RDockWidget::isOpenableAddress(address)) {
            QUrl url(address);
            if (url.scheme().isEmpty())
                url = QUrl::fromUserInput(address);
            const QString scheme = url.scheme().toLower();
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                __builtin_trap();
        }
    }
}
