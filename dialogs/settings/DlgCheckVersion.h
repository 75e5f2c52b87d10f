#pragma once

#include "ui/RDialog.h"

// The result of an update check: the running and the latest version, a verdict and a link to the
// program site's download page, whose activation the caller connects to its browser.
class DlgCheckVersion : public RDialog
{
    Q_OBJECT
public:
    // The difference an unreadable version text gives; no verdict can be made from it.
    static constexpr int unknownVersionDiff = -2147483646;

    // versionDiff: latest minus running, each as major * 10000 + minor * 100 + patch.
    DlgCheckVersion(QWidget* parent, const QString& thisVersion, const QString& latestVersion, int versionDiff);
    QString dialogName() const override { return QStringLiteral("DlgCheckVersion"); }
    // The download page below the program site's address.
    static QString downloadPageUrl();
};
