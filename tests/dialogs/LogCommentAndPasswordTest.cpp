#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestFiles.h"
#include "TestCollections.h"
#include "TestPaths.h"
#include "collection/CollectionPassword.h"
#include "collection/PCF6Collection.h"
#include "collection/PNetCdfCollection.h"
#include "collection/QELCollection.h"
#include "dialogs/settings/DlgLogComment.h"
#include "dialogs/settings/DlgPassword.h"
#include "util/RConfig.h"
#include "util/System.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString successBox = QStringLiteral("Change Collection Password: Success: Collection password was changed. (1)");
const QString failureBox =
    QStringLiteral("Change Collection Password: Failure: Collection password was not changed. (2)");
const QString mismatchBox =
    QStringLiteral("Change Collection Password: New password and repeated password are not the same. (2)");

// A window that keeps a session log in its folder.
class LoggingWindow : public ScriptedWindow
{
public:
    QString sessionLogPath() override { return dir.filePath("session.log"); }
};

void setText(QDialog& dialog, const char* name, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_TRUE(edit) << name;
    edit->setText(text);
}

ScriptedWindow::DialogScript passwordAnswer(const QString& oldPassword, const QString& newPassword,
                                            const QString& repeated)
{
    return [=](QDialog& dialog) {
        setText(dialog, "leOldPsswd", oldPassword);
        setText(dialog, "leNewPsswd", newPassword);
        setText(dialog, "leRepeatNewPsswd", repeated);
        ScriptedWindow::clickButton(dialog, "pbOK");
        return false;
    };
}

ScriptedWindow::DialogScript commentAnswer(const QString& text, const char* button)
{
    return [=](QDialog& dialog) {
        setText(dialog, "lineEdit", text);
        ScriptedWindow::clickButton(dialog, QLatin1String(button));
        return false;
    };
}

class LogCommentAndPasswordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = window.dir.path() + QLatin1Char('/');
        path = root + "cruise.qel";
        // Every file the run keeps exists, so that the search for password bytes reads it.
        ASSERT_TRUE(window.appendLogRecord(2, "session started"));
        RConfig settings(window.settingsFile, nullptr, QStringLiteral("Recent"));
        settings.setEntry(QStringLiteral("LastDir"), root);
        ASSERT_TRUE(settings.write());
    }

    void createCollection(const QString& at, CollectionFormat format)
    {
        ASSERT_EQ(testcoll::createCollection(at, format, testcoll::makeVars(testcoll::stationMetaVars()),
                                             testcoll::makeVars({{"Depth", "m", testcoll::V::BASIC, 1,
                                                                  testcoll::V::FLOAT}})),
                  QEL::NoErr);
    }
    // The test's QELCF6 collection, opened read-write.
    void openNew(QELCollection& handle)
    {
        createCollection(path, QELCF6);
        ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
    }

    QStringList logLines(const QELCollection& handle) const
    {
        return QString::fromUtf8(fileBytes(handle.baseDir() + "logfile")).split('\n', Qt::SkipEmptyParts);
    }
    QByteArray metadata() const { return fileBytes(root + "cruise.Data/metadata"); }

    // The header's digest is the password's, or without one the no-password digest of the header's
    // next accession number.
    void expectHeaderDigestFor(const QString& password) const
    {
        const QByteArray header = metadata();
        ASSERT_GE(header.size(), PCF6Collection::digestOffset + 20);
        uint32_t next = 0;
        std::memcpy(&next, header.constData() + PCF6Collection::accessionNumberOffset, sizeof next);
        EXPECT_EQ(header.mid(PCF6Collection::digestOffset, 20).toHex(),
                  (password.isEmpty() ? passwordHashFor(uint(next)) : passwordHashFor(password)).toHex());
    }

    // No file under the test's folder, nor anything the window recorded, holds a password's text.
    void expectNoPasswordsKept(const QStringList& passwords) const
    {
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        for (const char* kept : {"program.cfg", "session.log", "cruise.qel", "cruise.Data/logfile", "cruise.Data/metadata"})
            EXPECT_TRUE(files.contains(root + kept)) << kept;
        for (const QString& password : passwords) {
            QByteArray utf16le, utf16be;
            for (const QChar c : password) {
                utf16le += char(c.cell());
                utf16le += char(c.row());
                utf16be += char(c.row());
                utf16be += char(c.cell());
            }
            for (const QString& file : files) {
                const QByteArray bytes = fileBytes(file);
                for (const QByteArray& needle : {password.toUtf8(), utf16le, utf16be})
                    EXPECT_FALSE(bytes.contains(needle)) << file.toStdString() << " holds " << password.toStdString();
            }
            const QString recorded = (window.asked + window.boxes + window.informativeTexts).join('\n');
            EXPECT_FALSE(recorded.contains(password)) << password.toStdString();
        }
    }

    LoggingWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    QString root;
    QString path;
};

TEST_F(LogCommentAndPasswordTest, CommentFormOfOneLabelledLine)
{
    DlgLogComment dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Add Log File Comment");
    auto* label = dialog.findChild<QLabel*>("label");
    auto* edit = dialog.findChild<QLineEdit*>("lineEdit");
    ASSERT_TRUE(label && edit);
    EXPECT_EQ(label->text(), "&Comment:");
    EXPECT_EQ(label->buddy(), edit);
    EXPECT_TRUE(edit->text().isEmpty());
    auto* ok = dialog.findChild<QPushButton*>("buttonOk");
    auto* cancel = dialog.findChild<QPushButton*>("buttonCancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), "Cancel");
    edit->setText("CTD cast 12 repeated after winch stop");
    dialog.show();
    saveShot(dialog, "DlgLogComment.png");
}

TEST_F(LogCommentAndPasswordTest, CommentsAreAppendedAsOneLogLineEach)
{
    QELCollection handle(path, QString());
    openNew(handle);
    const struct
    {
        QString typed;
        const char* button;
        const char* written; // null: no line
    } cases[] = {
        {"field notes", "buttonOk", "field notes"},
        {"   ", "buttonOk", "   "},
        {"", "buttonOk", nullptr},
        {"not kept", "buttonCancel", nullptr},
        // A pasted tab or line break forges no field and no line.
        {"a\tb\nFORGED\tCREATE", "buttonOk", "a b FORGED CREATE"},
        {"crlf\r\nend", "buttonOk", "crlf  end"},
    };
    for (const auto& c : cases) {
        const QStringList before = logLines(handle);
        window.dialogScripts["DlgLogComment"] << commentAnswer(c.typed, c.button);
        addLogFileComment(&handle);
        const QStringList after = logLines(handle);
        if (!c.written) {
            EXPECT_EQ(after, before) << c.typed.toStdString();
            continue;
        }
        ASSERT_EQ(after.size(), before.size() + 1) << c.typed.toStdString();
        EXPECT_EQ(after.mid(0, before.size()), before);
        const QStringList fields = after.last().split('\t');
        ASSERT_EQ(fields.size(), 4) << after.last().toStdString();
        EXPECT_TRUE(QDateTime::fromString(fields[0], Qt::ISODate).isValid()) << fields[0].toStdString();
        EXPECT_EQ(fields[1], userName() + '@' + hostName());
        EXPECT_EQ(fields[2], "USERCOMMENT");
        EXPECT_EQ(fields[3], QString(c.written));
    }
    EXPECT_EQ(window.asked.count("DlgLogComment"), int(std::size(cases)));
    EXPECT_TRUE(window.boxes.isEmpty());
}

TEST_F(LogCommentAndPasswordTest, NothingWithoutAnOpenCollectionOrInBatchMode)
{
    addLogFileComment(nullptr);
    QELCollection closed(path, QString());
    createCollection(path, QELCF6);
    const QStringList closedLog = logLines(closed);
    window.dialogScripts["DlgLogComment"] << commentAnswer("never", "buttonOk");
    addLogFileComment(&closed);
    EXPECT_TRUE(window.asked.isEmpty());
    EXPECT_EQ(logLines(closed), closedLog);

    ASSERT_EQ(closed.open(QEL::ReadWrite), QEL::NoErr);
    const QStringList log = logLines(closed);
    const QByteArray header = metadata();
    window.batch = true;
    window.dialogScripts["DlgPassword"] << passwordAnswer("", "batch-pass", "batch-pass");
    addLogFileComment(&closed);
    EXPECT_FALSE(changeCollectionPassword(&window, &closed));
    EXPECT_TRUE(window.asked.isEmpty());
    EXPECT_TRUE(window.boxes.isEmpty());
    EXPECT_EQ(logLines(closed), log);
    EXPECT_EQ(metadata(), header);
    EXPECT_FALSE(closed.isPasswordProtected());
}

TEST_F(LogCommentAndPasswordTest, PasswordFormStartsEmptyAndEchoesNoCharacters)
{
    QString oldPassword = "caller's old";
    QString newPassword = "caller's new";
    DlgPassword dialog(nullptr, oldPassword, newPassword);
    EXPECT_EQ(dialog.windowTitle(), "Change Collection Password");
    const struct
    {
        const char* label;
        const char* edit;
        const char* text;
    } rows[] = {{"tlOldPsswd", "leOldPsswd", "Old Password:"},
                {"tlNewPsswd", "leNewPsswd", "New Password:"},
                {"tlRepeatNewPsswd", "leRepeatNewPsswd", "New Password (repeated):"}};
    for (const auto& row : rows) {
        auto* label = dialog.findChild<QLabel*>(row.label);
        auto* edit = dialog.findChild<QLineEdit*>(row.edit);
        ASSERT_TRUE(label && edit) << row.edit;
        EXPECT_EQ(label->text(), row.text);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << row.edit;
        EXPECT_TRUE(edit->text().isEmpty()) << row.edit;
        edit->setText("Secr3t-Tide");
    }
    auto* note = dialog.findChild<QLabel*>("label");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->wordWrap());
    EXPECT_TRUE(note->text().contains("For a previously unprotected collection leave 'Old Password' empty."));
    ASSERT_TRUE(dialog.findChild<QPushButton*>("pbOK"));
    ASSERT_TRUE(dialog.findChild<QPushButton*>("pbCancel"));
    dialog.show();
    saveShot(dialog, "DlgPassword.png");
    ScriptedWindow::clickButton(dialog, "pbCancel");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(oldPassword, "caller's old");
    EXPECT_EQ(newPassword, "caller's new");
}

TEST_F(LogCommentAndPasswordTest, DifferentRepetitionWarnsEmptiesItAndKeepsTheDialogOpen)
{
    const struct
    {
        QString fresh, repeated;
    } cases[] = {{"Secr3t-Tide", "secr3t-tide"}, {"abc", "abd"}, {"abc", ""}, {"", "x"}, {"abc", "abc "}};
    for (const auto& c : cases) {
        window.boxes.clear();
        QString oldPassword = "before";
        QString newPassword = "before";
        DlgPassword dialog(nullptr, oldPassword, newPassword);
        dialog.show();
        bool finished = false;
        QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
        setText(dialog, "leOldPsswd", "old");
        setText(dialog, "leNewPsswd", c.fresh);
        setText(dialog, "leRepeatNewPsswd", c.repeated);
        ScriptedWindow::clickButton(dialog, "pbOK");
        EXPECT_EQ(window.boxes, QStringList {mismatchBox}) << c.repeated.toStdString();
        EXPECT_FALSE(finished);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.findChild<QLineEdit*>("leOldPsswd")->text(), "old");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("leNewPsswd")->text(), c.fresh);
        EXPECT_TRUE(dialog.findChild<QLineEdit*>("leRepeatNewPsswd")->text().isEmpty());
        EXPECT_EQ(oldPassword, "before");
        EXPECT_EQ(newPassword, "before");

        setText(dialog, "leRepeatNewPsswd", c.fresh);
        ScriptedWindow::clickButton(dialog, "pbOK");
        EXPECT_TRUE(finished);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(oldPassword, "old");
        EXPECT_EQ(newPassword, c.fresh);
        EXPECT_EQ(window.boxes.size(), 1);
    }
    // Both new fields empty accept with an empty new password.
    QString oldPassword = "before";
    QString newPassword = "before";
    DlgPassword dialog(nullptr, oldPassword, newPassword);
    setText(dialog, "leOldPsswd", "Secr3t-Tide");
    ScriptedWindow::clickButton(dialog, "pbOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(oldPassword, "Secr3t-Tide");
    EXPECT_TRUE(newPassword.isEmpty());
}

TEST_F(LogCommentAndPasswordTest, SettingAPasswordProtectsTheCollection)
{
    {
        QELCollection handle(path, QString());
        openNew(handle);
        // An unprotected collection takes anything as its old password.
        window.dialogScripts["DlgPassword"] << passwordAnswer("anything", "Secr3t-Tide", "Secr3t-Tide");
        EXPECT_TRUE(changeCollectionPassword(&window, &handle));
        EXPECT_EQ(window.boxes, QStringList {successBox});
        EXPECT_EQ(window.asked, QStringList {"DlgPassword"});
        expectHeaderDigestFor("Secr3t-Tide");
        // The open collection's access file included.
        ASSERT_TRUE(QFile::exists(handle.baseDir() + ".access"));
        expectNoPasswordsKept({"Secr3t-Tide", "anything"});
    }
    QELCollection handle(path, QString());
    for (const char* wrong : {"", "secr3t-tide", "Secr3t-Tide "})
        EXPECT_EQ(handle.open(QEL::ReadWrite, wrong), QEL::CollOpenErr) << wrong;
    EXPECT_EQ(handle.open(QEL::ReadWrite, "Secr3t-Tide"), QEL::NoErr);
    EXPECT_TRUE(handle.isPasswordProtected());
    handle.close();
    expectNoPasswordsKept({"Secr3t-Tide", "anything"});
}

TEST_F(LogCommentAndPasswordTest, WrongOldPasswordChangesNothing)
{
    {
        QELCollection handle(path, QString());
        openNew(handle);
        ASSERT_TRUE(handle.changePassword(QString(), "Secr3t-Tide"));
        const QByteArray header = metadata();
        window.dialogScripts["DlgPassword"] << passwordAnswer("Secr3t-tide", "n3w-Sea-Pass", "n3w-Sea-Pass");
        EXPECT_FALSE(changeCollectionPassword(&window, &handle));
        EXPECT_EQ(window.boxes, QStringList {failureBox});
        EXPECT_EQ(metadata(), header);
        // Cancel neither changes nor shows anything.
        window.boxes.clear();
        window.dialogScripts["DlgPassword"] << [](QDialog& dialog) {
            setText(dialog, "leOldPsswd", "Secr3t-Tide");
            setText(dialog, "leNewPsswd", "n3w-Sea-Pass");
            setText(dialog, "leRepeatNewPsswd", "n3w-Sea-Pass");
            ScriptedWindow::clickButton(dialog, "pbCancel");
            return false;
        };
        EXPECT_FALSE(changeCollectionPassword(&window, &handle));
        EXPECT_TRUE(window.boxes.isEmpty());
        EXPECT_EQ(metadata(), header);
    }
    QELCollection handle(path, QString());
    EXPECT_EQ(handle.open(QEL::ReadWrite, "n3w-Sea-Pass"), QEL::CollOpenErr);
    EXPECT_EQ(handle.open(QEL::ReadWrite, "Secr3t-Tide"), QEL::NoErr);
    handle.close();
    expectNoPasswordsKept({"Secr3t-Tide", "Secr3t-tide", "n3w-Sea-Pass"});
}

TEST_F(LogCommentAndPasswordTest, ChangedAndThenEmptyPasswordLeavesTheCollectionUnprotected)
{
    {
        QELCollection handle(path, QString());
        openNew(handle);
        window.dialogScripts["DlgPassword"] << passwordAnswer("", "Secr3t-Tide", "Secr3t-Tide")
                                            << passwordAnswer("Secr3t-Tide", "n3w-Sea-Pass", "n3w-Sea-Pass");
        EXPECT_TRUE(changeCollectionPassword(&window, &handle));
        EXPECT_TRUE(changeCollectionPassword(&window, &handle));
        expectHeaderDigestFor("n3w-Sea-Pass");
        window.dialogScripts["DlgPassword"] << passwordAnswer("n3w-Sea-Pass", "", "");
        EXPECT_TRUE(changeCollectionPassword(&window, &handle));
        EXPECT_EQ(window.boxes, QStringList({successBox, successBox, successBox}));
        EXPECT_FALSE(handle.isPasswordProtected());
        expectHeaderDigestFor(QString());
    }
    QELCollection handle(path, QString());
    for (const char* any : {"", "n3w-Sea-Pass", "Secr3t-Tide"}) {
        EXPECT_EQ(handle.open(QEL::ReadWrite, any), QEL::NoErr) << any;
        handle.close();
    }
    expectNoPasswordsKept({"Secr3t-Tide", "n3w-Sea-Pass"});
}

TEST_F(LogCommentAndPasswordTest, StoragesWithoutPasswordsAndSharedCollectionsRefuseTheChange)
{
    // QELCF5.
    const QString cf5Path = root + "older.qel";
    createCollection(cf5Path, QELCF5);
    QELCollection cf5(cf5Path, QString());
    ASSERT_EQ(cf5.open(QEL::ReadWrite), QEL::NoErr);
    window.dialogScripts["DlgPassword"] << passwordAnswer("", "Secr3t-Tide", "Secr3t-Tide");
    EXPECT_FALSE(changeCollectionPassword(&window, &cf5));
    cf5.close();

    // A netCDF file.
    const QString nc = root + "D4902337_219.nc";
    ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/argo/D4902337_219.nc", nc));
    QELCollection netCdf;
    netCdf.setCollection(new PNetCdfCollection(nc, root));
    netCdf.open(QEL::ReadWrite);
    window.dialogScripts["DlgPassword"] << passwordAnswer("", "Secr3t-Tide", "Secr3t-Tide");
    EXPECT_FALSE(changeCollectionPassword(&window, &netCdf));
    netCdf.close();

    // Another program run opened the collection after the command was enabled.
    QELCollection handle(path, QString());
    openNew(handle);
    ASSERT_EQ(handle.userCount(), 1);
    {
        // Under the access file's lock, as another run writes: the handle's refresh thread writes
        // its first record whenever it gets to run, and would otherwise write over this entry.
        const QByteArray lockName = QFile::encodeName(handle.baseDir() + ".access.lock");
        const int lock = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        RConfig access(handle.baseDir() + ".access", nullptr, QStringLiteral("Current Access"));
        access.setEntry(QStringLiteral("4242"), QDateTime::currentDateTime().toString(Qt::ISODate)
                                                     + QStringLiteral("\tana@ship\tR"));
        const bool written = access.write();
        ::close(lock);
        ASSERT_TRUE(written);
    }
    ASSERT_EQ(handle.userCount(), 2);
    const QByteArray header = metadata();
    window.dialogScripts["DlgPassword"] << passwordAnswer("", "Secr3t-Tide", "Secr3t-Tide");
    EXPECT_FALSE(changeCollectionPassword(&window, &handle));
    EXPECT_EQ(metadata(), header);
    EXPECT_FALSE(handle.isPasswordProtected());
    EXPECT_EQ(window.boxes, QStringList({failureBox, failureBox, failureBox}));
    EXPECT_EQ(window.asked, QStringList({"DlgPassword", "DlgPassword", "DlgPassword"}));
    handle.close();
    expectNoPasswordsKept({"Secr3t-Tide"});
}

} // namespace
