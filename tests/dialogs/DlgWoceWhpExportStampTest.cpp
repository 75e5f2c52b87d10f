/*
 * Runs the stamp dialog of an export against a scripted window that stands in for the user.
 * Constructing the dialog already copies the stored division, institution and initials into the
 * caller's strings and into the fields. Then exec() lets the window change the fields and press
 * OK, or cancel. The tests compare the caller's strings, the modified state of the settings and
 * the bytes of the configuration file, and the settings object is destroyed before that file is
 * read back.
 */
#include "dialogs/settings/DlgWoceWhpExportStamp.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestFiles.h"
#include "util/RConfig.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Answers the stamp dialog by setting its fields and pressing OK, or cancels it.
class StampWindow : public ScriptedWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        auto* stamp = dynamic_cast<DlgWoceWhpExportStamp*>(&dialog);
        // With no answer function set the dialog counts as cancelled; CancelStoresNothing relies
        // on this for its first Rejected.
        if (!stamp || !answer)
            return false;
        answer(*stamp);
        return clickButton(*stamp, "buttonOk");
    }
    std::function<void(DlgWoceWhpExportStamp&)> answer;
};

// Targets for the dialog's results. The initial values differ from every expected result, so a
// write, or the lack of one, shows.
struct Stamp
{
    QString division = "x";
    QString institution = "x";
    QString initials = "x";
    QString comments = "untouched";
    QStringList stamp() const { return {division, institution, initials}; }
};

QLineEdit* field(QDialog& d, const char* name)
{
    return d.findChild<QLineEdit*>(name);
}

QByteArray bytes(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, so the tests first assert that it was written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Mixed case on purpose: "geo" and "jd" reveal whether OK has put the stamp into upper case.
const char* const stored = "[Export WHPX]\nDivision=ABC\nInstitution=geo\nInitials=jd\n\n[Recent]\nExportDir=/x/\n";

} // namespace

TEST(DlgWoceWhpExportStamp, ShowsTheStoredStampAndStoresChangesInUpperCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.cfg");
    const struct
    {
        const char* name;
        QStringList typed; // null entries: the field untouched
        QStringList results;
        // True when OK must write the settings. The comparison ignores case: "GEO" over "geo" is
        // no change and keeps "geo". One real change rewrites all three, so clearing the initials
        // also turns "geo" into "GEO".
        bool stored;
    } cases[] = {
        {"untouched, lower case stored by other means", {QString(), QString(), QString()}, {"ABC", "geo", "jd"}, false},
        {"case changed only", {"abc", "GEO", "JD"}, {"ABC", "geo", "jd"}, false},
        {"typed in lower case", {"abc", "abc", "abc"}, {"ABC", "ABC", "ABC"}, true},
        {"one field cleared", {QString(), QString(), ""}, {"ABC", "GEO", ""}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(writeFile(path, stored));
        const QByteArray before = bytes(path);
        StampWindow window;
        Stamp s;
        {
            // Opened on another group than the stamp's, so the dialog has to select its own.
            // Declared before the dialog, which still uses the pointer in exec().
            auto settings = std::make_unique<RConfig>(path, nullptr, "Recent");
            DlgWoceWhpExportStamp dialog(&window, settings.get(), &s.division, &s.institution, &s.initials,
                                         &s.comments);
            EXPECT_EQ(dialog.windowTitle(), "Export to WOCE WHP Bottle File ...");
            EXPECT_EQ(s.stamp(), QStringList({"ABC", "geo", "jd"}));
            EXPECT_EQ(field(dialog, "lineEditDivision")->text(), "ABC");
            EXPECT_EQ(field(dialog, "lineEditDivision")->selectedText(), "ABC");
            EXPECT_EQ(field(dialog, "lineEditInstitution")->text(), "geo");
            EXPECT_EQ(field(dialog, "lineEditInitials")->text(), "jd");
            EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>("textEditComments")->toPlainText().isEmpty());
            window.answer = [&](DlgWoceWhpExportStamp& d) {
                const char* names[] = {"lineEditDivision", "lineEditInstitution", "lineEditInitials"};
                // Tests for null, not for empty: the "" of the last case must reach the field and
                // clear it.
                for (int i = 0; i < 3; ++i)
                    if (!k.typed[i].isNull())
                        field(d, names[i])->setText(k.typed[i]);
                d.findChild<QPlainTextEdit*>("textEditComments")->setPlainText("first line\nsecond line");
            };
            if (k.stored)
                saveShot(dialog, "DlgWoceWhpExportStamp.png");
            EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
            EXPECT_EQ(s.stamp(), k.results);
            EXPECT_EQ(s.comments, "first line\nsecond line");
            EXPECT_EQ(settings->isModified(), k.stored);
            // The group stays selected.
            EXPECT_EQ(settings->getEntry("Institution"), k.stored ? k.results[1] : QString("geo"));
        }
        // Without a real change the file must stay identical byte for byte. Otherwise a fresh
        // RConfig proves that the new stamp reached the disk.
        if (!k.stored)
            EXPECT_EQ(bytes(path), before);
        else
            EXPECT_EQ(RConfig(path, nullptr, "Export WHPX").getEntry("Initials"), k.results[2]);
    }
}

TEST(DlgWoceWhpExportStamp, AFourthCharacterCannotBeTyped)
{
    StampWindow window;
    Stamp s;
    DlgWoceWhpExportStamp dialog(&window, nullptr, &s.division, &s.institution, &s.initials, &s.comments);
    for (const char* name : {"lineEditDivision", "lineEditInstitution", "lineEditInitials"}) {
        QLineEdit* edit = field(dialog, name);
        // Emptied first, so that the three characters left over come from the typed keys alone.
        edit->clear();
        QTest::keyClicks(edit, "abcd");
        EXPECT_EQ(edit->text(), "abc") << name;
        EXPECT_LE(edit->maximumWidth(), 50);
    }
    // The Tab key leaves the comments.
    EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>("textEditComments")->tabChangesFocus());
}

TEST(DlgWoceWhpExportStamp, CancelStoresNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.cfg");
    ASSERT_TRUE(writeFile(path, stored));
    const QByteArray before = bytes(path);
    StampWindow window;
    Stamp s;
    {
        RConfig settings(path, nullptr, "Recent");
        DlgWoceWhpExportStamp dialog(&window, &settings, &s.division, &s.institution, &s.initials, &s.comments);
        // Typed text stays in the field; the caller's strings must keep the stored stamp when the
        // dialog is rejected.
        field(dialog, "lineEditDivision")->setText("xyz");
        EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
        EXPECT_EQ(s.stamp(), QStringList({"ABC", "geo", "jd"}));
        EXPECT_EQ(s.comments, "untouched");
        EXPECT_FALSE(settings.isModified());
        EXPECT_EQ(settings.getEntry("Initials"), "jd");

        // In batch mode nothing is asked.
        window.answer = [](DlgWoceWhpExportStamp& d) { field(d, "lineEditDivision")->setText("abc"); };
        // The window now has an answer that would press OK, so this Rejected comes from batch mode
        // and not from a missing answer.
        window.setBatchMode(true);
        EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
        EXPECT_EQ(s.division, "ABC");
    }
    EXPECT_EQ(bytes(path), before);
}
