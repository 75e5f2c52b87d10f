#pragma once

#include "ui/RDialog.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class RConfig;

// The header stamp of the WHP exchange export: division, institution and initials of the
// responsible person (at most 3 characters each), remembered in the group "Export WHPX" of the
// given settings, and a comment of any number of lines.
class DlgWoceWhpExportStamp : public RDialog
{
    Q_OBJECT
public:
    static constexpr int maxStampLength = 3;

    // Selects the group "Export WHPX" in the settings (it stays selected) and presets the three
    // results and fields from its entries; the comment starts empty and its result is not read.
    // The window the dialog belongs to answers it.
    DlgWoceWhpExportStamp(RMainWindowServices* parent, RConfig* settings, QString* division, QString* institution,
                          QString* initials, QString* comments);
    QString dialogName() const override { return QStringLiteral("DlgWoceWhpExportStamp"); }
    // The comment's plain text to its result; when any of the three fields differs from its
    // result, ignoring case, the three in upper case to the results and to the settings.
    void accept() override;

private:
    RConfig* settings;
    QString* division;
    QString* institution;
    QString* initials;
    QString* comments;
    QLineEdit* divisionEdit = nullptr;
    QLineEdit* institutionEdit = nullptr;
    QLineEdit* initialsEdit = nullptr;
    QPlainTextEdit* commentsEdit = nullptr;
};
