#include "dialogs/settings/DlgWoceWhpExportStamp.h"

#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "util/RConfig.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Answers the stamp dialog with the test's texts, or cancels it.
class StampWindow : public ScriptedWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        auto* stamp = dynamic_cast<DlgWoceWhpExportStamp*>(&dialog);
        if (!stamp || !answer)
            return false;
        answer(*stamp);
        return true;
    }
    std::function<void(DlgWoceWhpExportStamp&)> answer;
};

struct Stamp
{
    QString division = "x";
    QString institution = "x";
    QString initials = "x";
    QString comments = "untouched";
};

} // namespace

TEST(DlgWoceWhpExportStamp, PresetsFromTheSettingsAndUpperCaseOnAccept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.cfg");
    ASSERT_TRUE(writeFile(path, "[Export WHPX]\nDivision= geo \nInstitution=IFM\n"));
    const struct
    {
        QString division;
        QString institution;
        QString initials;
        QStringList results; // division, institution, initials after the answer
        bool stored;
    } cases[] = {
        // Equal ignoring case: the results keep what was read, nothing is written.
        {"GEO", "ifm", "", {"geo", "IFM", ""}, false},
        {"abc", "def", "gh", {"ABC", "DEF", "GH"}, true},
        // At most three characters each.
        {"oceans", " ifm ", "jdoe", {"OCE", "IFM", "JDO"}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.division.toStdString());
        ASSERT_TRUE(writeFile(path, "[Export WHPX]\nDivision= geo \nInstitution=IFM\n"));
        StampWindow window;
        RConfig settings(path, nullptr, "Recent");
        Stamp s;
        DlgWoceWhpExportStamp dialog(&window, &settings, &s.division, &s.institution, &s.initials, &s.comments);
        EXPECT_EQ(dialog.divisionText, "geo");
        EXPECT_EQ(dialog.institutionText, "IFM");
        EXPECT_EQ(dialog.initialsText, "");
        EXPECT_TRUE(dialog.commentText.isEmpty());
        EXPECT_EQ(QStringList({s.division, s.institution, s.initials}), QStringList({"geo", "IFM", ""}));
        window.answer = [&](DlgWoceWhpExportStamp& d) {
            d.divisionText = k.division;
            d.institutionText = k.institution;
            d.initialsText = k.initials;
            d.commentText = "one\ntwo";
        };
        EXPECT_EQ(dialog.exec(), 1);
        EXPECT_EQ(QStringList({s.division, s.institution, s.initials}), k.results);
        EXPECT_EQ(s.comments, "one\ntwo");
        EXPECT_EQ(settings.isModified(), k.stored);
        // The group stays selected.
        EXPECT_EQ(settings.getEntry("Division"), k.stored ? k.results[0] : QString("geo"));
        EXPECT_EQ(settings.getEntry("Initials"), k.stored ? k.results[2] : QString());
    }
}

TEST(DlgWoceWhpExportStamp, CancelWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.cfg");
    StampWindow window;
    RConfig settings(path, nullptr, "Recent");
    Stamp s;
    DlgWoceWhpExportStamp dialog(&window, &settings, &s.division, &s.institution, &s.initials, &s.comments);
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_EQ(QStringList({s.division, s.institution, s.initials, s.comments}),
              QStringList({"", "", "", "untouched"}));
    EXPECT_TRUE(settings.hasGroup("Export WHPX"));
    EXPECT_EQ(settings.groupEntryCount(), 0);

    // In batch mode nothing is asked.
    window.answer = [](DlgWoceWhpExportStamp& d) { d.divisionText = "abc"; };
    window.setBatchMode(true);
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_EQ(s.division, "");
}
