#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

class RConfig;

// The header stamp of the WHP exchange export: division, institution and initials of the
// responsible person (at most 3 characters each), remembered in the group "Export WHPX" of the
// given settings, and a comment. A least form that the window answers by setting the texts.
class DlgWoceWhpExportStamp : public RScriptedDialog
{
public:
    static constexpr int maxStampLength = 3;

    // Selects the group "Export WHPX" in the settings (it stays selected) and presets the three
    // results and texts from its entries; the comment starts empty and its result is not read.
    DlgWoceWhpExportStamp(RMainWindowServices* parent, RConfig* settings, QString* division, QString* institution,
                          QString* initials, QString* comments);
    QString dialogName() const override { return QStringLiteral("DlgWoceWhpExportStamp"); }
    // 1 when accepted (accept() then done), 0 when cancelled, the results as preset.
    int exec();
    // The comment text to its result; when any of the three texts differs from its result,
    // ignoring case, the three in upper case to the results and to the settings.
    void accept();

    // What the form shows; texts longer than maxStampLength are cut on accept.
    QString divisionText;
    QString institutionText;
    QString initialsText;
    QString commentText;

private:
    RConfig* settings;
    QString* division;
    QString* institution;
    QString* initials;
    QString* comments;
};
