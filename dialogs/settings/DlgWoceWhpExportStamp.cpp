/*
 * Asks for the options and the header stamp of a WHPX export on behalf of the main window, and
 * builds the stamp dialog itself. The stamp travels from the settings group through the caller's
 * strings into the edit fields, and on OK back to both, while the comment only goes out. The
 * constructor has to run with the settings first, because accept() compares against the strings it
 * filled and writes to the group it selected. Result pointers and settings may be null, in which
 * case that part is skipped.
 */
#include "dialogs/settings/DlgWoceWhpExportStamp.h"

#include "dialogs/settings/DlgExportFileProperties.h"
#include "dialogs/settings/OkCancelButtons.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The entry names are shared by the constructor's reads and the writes in accept(); changing one
// loses the values users have stored under it.
const char* const stampGroup = "Export WHPX";
const char* const divisionKey = "Division";
const char* const institutionKey = "Institution";
const char* const initialsKey = "Initials";
const int stampFieldWidth = 50;

// Stores a result only if the caller gave a place for it.
void put(QString* out, const QString& value)
{
    if (out)
        *out = value;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The window's defaults live beside the dialogs, so that the manager asks through the window alone.
bool RMainWindowServices::whpxExportOptionsDialog(RCollection* collection, bool* applySampleFilter,
                                                  bool* dataQualityFlags, bool* dataErrors)
{
    DlgExportFileProperties options(this, QStringLiteral("WHPX File Properties"),
                                    DlgExportFileProperties::WhpExchange, collection, nullptr, nullptr,
                                    applySampleFilter, nullptr, nullptr, nullptr, nullptr, dataQualityFlags,
                                    dataErrors, nullptr, nullptr);
    return options.exec() == QDialog::Accepted;
}

// The dialog's constructor copies the stored stamp into division, institution and initials, so
// these three can have changed even when this returns false. The comments change only on OK.
bool RMainWindowServices::whpxExportStampDialog(RConfig* settings, QString* division, QString* institution,
                                                QString* initials, QString* comments)
{
    DlgWoceWhpExportStamp dialog(this, settings, division, institution, initials, comments);
    return dialog.exec() == QDialog::Accepted;
}

DlgWoceWhpExportStamp::DlgWoceWhpExportStamp(RMainWindowServices* parent, RConfig* settings, QString* division,
                                             QString* institution, QString* initials, QString* comments)
    : RDialog(parent ? parent->mainWidget() : nullptr), settings(settings), division(division), institution(institution), initials(initials),
      comments(comments)
{
    // The window services are not used as the widget parent; that is their mainWidget(), passed to
    // the base above. A null parent leaves the base's own parentWindow untouched.
    if (parent)
        parentWindow = parent;
    // Without settings the caller's strings keep their values and become the presets of the
    // fields. With settings, a missing entry empties its string.
    if (settings) {
        settings->setGroup(QLatin1String(stampGroup));
        put(division, settings->getEntry(QLatin1String(divisionKey), QString()));
        put(institution, settings->getEntry(QLatin1String(institutionKey), QString()));
        put(initials, settings->getEntry(QLatin1String(initialsKey), QString()));
    }
    // Also for CTD files.
    setWindowTitle(QStringLiteral("Export to WOCE WHP Bottle File ..."));

    auto* note = new QLabel(QStringLiteral("The following information is used for the WOCE WHP info header. Each "
                                           "entry can have at most 3 characters."),
                            this);
    note->setWordWrap(true);
    // The length limit also cuts a preset that is too long: a stored "ABCD" appears as "ABC". It
    // then differs from its result, so OK stores the shortened text even if the user typed
    // nothing.
    const auto stampEdit = [this](const QString& name, const QString* value) {
        auto* edit = new QLineEdit(value ? *value : QString(), this);
        edit->setObjectName(name);
        edit->setMaxLength(maxStampLength);
        edit->setMaximumWidth(stampFieldWidth);
        return edit;
    };
    divisionEdit = stampEdit(QStringLiteral("lineEditDivision"), division);
    institutionEdit = stampEdit(QStringLiteral("lineEditInstitution"), institution);
    initialsEdit = stampEdit(QStringLiteral("lineEditInitials"), initials);
    commentsEdit = new QPlainTextEdit(this);
    commentsEdit->setObjectName(QStringLiteral("textEditComments"));
    // Tab moves on to the buttons instead of entering a tab character in the comment.
    commentsEdit->setTabChangesFocus(true);

    auto* stampForm = new QFormLayout;
    const auto addRow = [this, stampForm](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        // The buddy makes the label's mnemonic, such as Alt+D for the division, move the focus to
        // the field.
        label->setBuddy(field);
        stampForm->addRow(label, field);
    };
    addRow(QStringLiteral("&Division of Institution:"), divisionEdit);
    addRow(QStringLiteral("&Institution name:"), institutionEdit);
    addRow(QStringLiteral("I&nitials of responsible person:"), initialsEdit);
    auto* commentsLabel = new QLabel(QStringLiteral("Additional Comments:"), this);
    commentsLabel->setBuddy(commentsEdit);

    QDialogButtonBox* buttons = okCancelButtons(this, "buttonOk", "buttonCancel");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(separator(this));
    layout->addLayout(stampForm);
    layout->addWidget(separator(this));
    layout->addWidget(commentsLabel);
    layout->addWidget(commentsEdit);
    layout->addWidget(buttons);
    resize(420, 320);

    divisionEdit->setFocus(Qt::OtherFocusReason);
    divisionEdit->selectAll();
}

void DlgWoceWhpExportStamp::accept()
{
    // The comment is delivered on each OK, whether or not the stamp has changed.
    put(comments, commentsEdit->toPlainText());
    // A null result counts as empty text, so a field without a receiver differs as soon as
    // something is entered.
    const auto differs = [](const QLineEdit* edit, const QString* result) {
        return edit->text().compare(result ? *result : QString(), Qt::CaseInsensitive) != 0;
    };
    // A change of case alone stores nothing, so that values stored by other means stay as they are.
    if (differs(divisionEdit, division) || differs(institutionEdit, institution) || differs(initialsEdit, initials)) {
        // One changed field rewrites all three: with "abc", "who" and "rs" preset and only "who"
        // changed to "sio", the results become "ABC", "SIO" and "RS".
        const QString divisionValue = divisionEdit->text().toUpper();
        const QString institutionValue = institutionEdit->text().toUpper();
        const QString initialsValue = initialsEdit->text().toUpper();
        put(division, divisionValue);
        put(institution, institutionValue);
        put(initials, initialsValue);
        if (settings) {
            // The entries go to the group the constructor selected, so no other code may switch
            // the group while the dialog is open.
            settings->setEntry(QLatin1String(divisionKey), divisionValue);
            settings->setEntry(QLatin1String(institutionKey), institutionValue);
            settings->setEntry(QLatin1String(initialsKey), initialsValue);
        }
    }
    QDialog::accept();
}
