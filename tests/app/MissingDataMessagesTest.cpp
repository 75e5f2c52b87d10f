// Commands whose data cannot ship with the program: run without the file, they name it, the
// folder it goes into and where it is published, instead of doing nothing.

#include "MenuWindowFixture.h"

#include "util/AppStatus.h"

#include <QAction>
#include <QDir>
#include <QFile>

namespace {

class MissingDataMessagesTest : public MenuWindowTest
{
};

} // namespace

TEST_F(MissingDataMessagesTest, TheCommandsNameTheMissingFileWhereItGoesAndWhereItIsPublished)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(open(w, makeCollection("c.qel", {3, 4}), "$FullScreenMap$"), nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);

    struct
    {
        int command;
        const char* title;
        QString file;
        const char* published;
    } cases[] = {
        {415, "Gazetteer", w->userDirectory() + "gazetteers/GazetteerGEBCO.gzt", "https://www.ngdc.noaa.gov/gazetteer/"},
        {167, "Export to SDN Harmonized Collection", w->includeDirectory() + "import/sdn_harmonization_settings.xml",
         "https://vocab.nerc.ac.uk/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_FALSE(QFile::exists(c.file));
        w->boxes.clear();
        w->informativeTexts.clear();
        w->asked.clear();
        w->action(c.command)->trigger();
        ASSERT_EQ(w->boxes.size(), 1) << w->asked.join('\n').toStdString();
        const QString& box = w->boxes[0];
        EXPECT_TRUE(box.startsWith(QString::fromLatin1(c.title) + ": ")) << box.toStdString();
        EXPECT_TRUE(box.contains("\"" + QFileInfo(c.file).fileName() + "\" is missing")) << box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(c.file))) << box.toStdString();
        EXPECT_TRUE(w->informativeTexts[0].contains(c.published)) << w->informativeTexts[0].toStdString();
        // No dialog opens on nothing.
        EXPECT_FALSE(w->asked.contains("DlgSetGazetteer"));
    }

    // The gazetteer command is enabled only by its database, as before: on the map.
    w->canvasWidget()->currentWinId = 0;
    w->enableActionStatusChanged(AppStatus::Ready);
    EXPECT_FALSE(w->action(415)->isEnabled());
    ASSERT_TRUE(QDir().mkpath(w->userDirectory() + "gazetteers"));
    QFile gazetteer(w->userDirectory() + "gazetteers/GazetteerGEBCO.gzt");
    ASSERT_TRUE(gazetteer.open(QIODevice::WriteOnly));
    gazetteer.write("Name;Type;Count\nFeature;\nx;y;1;10;5\n");
    gazetteer.close();
    // The disk is looked at again when the status changes.
    w->enableActionStatusChanged(AppStatus::Working);
    w->enableActionStatusChanged(AppStatus::Ready);
    EXPECT_TRUE(w->action(415)->isEnabled());
    // With the file the dialog opens.
    w->boxes.clear();
    w->action(415)->trigger();
    EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();
    EXPECT_TRUE(w->asked.contains("DlgSetGazetteer")) << w->asked.join('\n').toStdString();
}
