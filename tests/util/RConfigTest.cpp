/*
 * Checks RConfig, which holds groups of key and value entries backed by a text file, by comparing
 * what its getters return and the bytes it leaves on disk. A typical test puts bytes into a file
 * of the fixture's temporary directory, constructs an RConfig on it, which reads the file, and
 * then edits, writes or refreshes. Entry calls act on the currently selected group, so the order
 * of setGroup, refresh and the getters matters throughout. Pending changes are also written when
 * an RConfig is destroyed, which is why some tests put the object in an inner block before looking
 * at the file.
 */
#include "util/RConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "TestFiles.h"

namespace {

// Opening with WriteOnly empties an existing file and rewrites it in place instead of replacing
// it, which the refresh cases rely on. The bytes reach the disk when f is destroyed on return. A
// failed ASSERT leaves just this helper, and the calling test goes on.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Until the clock has passed the file's last change: a read then trusts what it read while the file
// stays as it was.
void waitPastChangeOf(const QString& path)
{
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    for (;;) {
        timespec now {};
        // The coarse clock moves in ticks, as file time stamps commonly do on Linux. A precise
        // clock could already be past the stamp while another write in the same tick still got an
        // equal one.
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // Equal times keep waiting. For a change at 10 s 500 ns, a clock at 10 s 500 ns loops
        // again, while 10 s 501 ns or 11 s 0 ns ends the wait.
        if (now.tv_sec > st.st_ctim.tv_sec || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
            return;
        usleep(1000);
    }
}

// Groups as "name{key=value;...}" in order, to compare whole contents in one line.
QString dump(RConfig& config)
{
    QString out;
    for (const QString& g : config.groupNames()) {
        // Keys and values are read from the selected group, so each one is selected in turn. The
        // caller's selection is lost: the last group stays selected afterwards.
        config.setGroup(g);
        out += g + QLatin1Char('{');
        for (const QString& k : config.groupEntryKeys())
            out += k + QLatin1Char('=') + config.getEntry(k) + QLatin1Char(';');
        out += QLatin1Char('}');
    }
    return out;
}

// The text's bytes in the codec, without a byte-order mark of the codec's own.
QByteArray encoded(QTextCodec* codec, const QString& text)
{
    // Callers put the mark in front themselves; one added by the codec as well would appear twice
    // in UTF-16 output.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

// Each test gets its own fixture and so an empty directory, and equal file names in different
// tests cannot clash. The directory is removed with the fixture, after the test's local RConfig
// objects are gone, so their destructors can still write into it.
class RConfigTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

} // namespace

TEST_F(RConfigTest, ReadsGroupsAndEntries)
{
    // The cases fix these parsing rules: entries before the first header are dropped; a repeated
    // header starts its group empty, so "k = v" is lost when [A] comes again; a line without "="
    // is ignored; the first "=" splits, giving key "a" and value "b = c". A group name keeps its
    // spaces and loses just a "]" that ends the line. "#" starts no comment, an empty key is kept,
    // and names sort by character code, capitals before small letters.
    struct
    {
        const char* file;
        const char* groups;
    } cases[] = {
        {"x = 1\n[A]\n k = v \n\n[A]\nj=2\n[B]\nnoequals\n", "A{j=2;}B{}"},
        {"[G]\na = b = c\n", "G{a=b = c;}"},
        {"[General]\n[ General ]\n[General] x\n[\n", "{} General {}General{}General] x{}"},
        {"[A ]\nk=1\n[A]\n", "A{}A {k=1;}"},
        {"[G]\n= x\n# note = 1\n\t k \t=\t v\t\n", "G{=x;# note=1;k=v;}"},
        {"[G]\r\na = 1\r\nb=2\r\n", "G{a=1;b=2;}"},
        {"[G]\ra = 1\r", "G]a = 1{}"}, // carriage returns alone are dropped, not line ends
        {"\xEF\xBB\xBF[G]\nk = \xC3\xA9\n", "G{k=\xC3\xA9;}"},
        {"[G]\nZ=1\na=2\nB=3\n[a]\n[Z]\n", "G{B=3;Z=1;a=2;}Z{}a{}"},
    };
    for (const auto& c : cases) {
        putFile(path("in.cfg"), c.file);
        RConfig config(path("in.cfg"));
        EXPECT_EQ(dump(config).toStdString(), c.groups) << c.file;
        // Neither reading nor selecting groups that exist may count as a change, or destroying the
        // object would rewrite the file.
        EXPECT_FALSE(config.isModified());
    }
}

TEST_F(RConfigTest, ReadsUtf16WithByteOrderMark)
{
    const QString text = QStringLiteral("[G]\nk = \u00e9\u4e2d\n");
    QByteArray bytes("\xFF\xFE", 2);
    // size() counts 16-bit units, hence twice as many bytes. The units are in the host's byte
    // order, which matches the FF FE mark on a little-endian machine.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    putFile(path("u16.cfg"), bytes);
    // The mark has to win over the "UTF-8" passed here.
    RConfig config(path("u16.cfg"), "UTF-8", QStringLiteral("G"));
    EXPECT_EQ(config.getEntry(QStringLiteral("k")), QStringLiteral("\u00e9\u4e2d"));
}

TEST_F(RConfigTest, WritesBackInTheEncodingItRead)
{
    // Read with an 8-bit codec configured, which holds neither U+4E2D nor U+1F30A.
    const QString before = QStringLiteral("\n[G]\nk = \u00e9\u4e2d\n");
    const QString after = QString::fromUtf8("\n[G]\nk = \u00e9\u4e2d\nn = \xc3\xbc\xf0\x9f\x8c\x8a\n");
    struct
    {
        const char* encoding; // null: the configured codec, without a mark
        QByteArray mark;
    } cases[] = {
        {"UTF-8", QByteArray("\xEF\xBB\xBF")},
        {"UTF-16LE", QByteArray("\xFF\xFE")},
        {"UTF-16BE", QByteArray("\xFE\xFF")},
        {nullptr, QByteArray()},
    };
    QTextCodec* latin1 = QTextCodec::codecForName("ISO 8859-1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding ? c.encoding : "8-bit");
        QTextCodec* codec = c.encoding ? QTextCodec::codecForName(c.encoding) : latin1;
        ASSERT_NE(codec, nullptr);
        const QString text = c.encoding ? before : QStringLiteral("\n[G]\nk = \u00e9\n");
        putFile(path("enc.cfg"), c.mark + encoded(codec, text));
        {
            RConfig config(path("enc.cfg"), "ISO 8859-1", QStringLiteral("G"));
            // section() takes what follows the first " = ", and trimmed() removes the line end,
            // which leaves the value alone.
            EXPECT_EQ(config.getEntry(QStringLiteral("k")), text.section(QLatin1String(" = "), 1).trimmed());
            config.setEntry(QStringLiteral("n"), QString::fromUtf8("\xc3\xbc\xf0\x9f\x8c\x8a"));
        } // writes itself back
        // Without a mark the file stays in the configured codec, which writes "?" for what it cannot hold.
        const QByteArray expected = c.encoding ? c.mark + encoded(codec, after)
                                               : encoded(latin1, QStringLiteral("\n[G]\nk = \u00e9\nn = \u00fc??\n"));
        // As hex, marks and zero bytes stay readable in a failure message.
        EXPECT_EQ(fileBytes(path("enc.cfg")).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    }
}

TEST_F(RConfigTest, WritesSortedGroupsByteExactAndReadsThemBack)
{
    const QString file = path("out.cfg");
    {
        RConfig config(file);
        config.setGroup(QStringLiteral("b"));
        config.setEntry(QStringLiteral("z"), 1);
        config.setEntry(QStringLiteral("a"), QString());
        // Selecting a group creates it, and it is written even without entries. It comes out ahead
        // of "b" although it was added later.
        config.setGroup(QStringLiteral("A"));
    } // written on destruction
    EXPECT_EQ(fileBytesOrMissing(file), QByteArray("\n[A]\n\n[b]\na = \nz = 1\n"));

    RConfig back(file);
    EXPECT_EQ(dump(back), QStringLiteral("A{}b{a=;z=1;}"));
    // write() rewrites the file even with nothing modified, and reading and writing again must
    // give the same bytes, including the space after "a =".
    EXPECT_TRUE(back.write());
    EXPECT_EQ(fileBytesOrMissing(file), QByteArray("\n[A]\n\n[b]\na = \nz = 1\n"));

    RConfig general(path("general.qel"), "UTF-8", QStringLiteral("General"));
    general.setEntry(QStringLiteral("DataField"), "Ocean");
    general.setEntry(QStringLiteral("CollectionFormat"), QStringLiteral("QELCF6"));
    EXPECT_TRUE(general.write());
    EXPECT_FALSE(general.isModified());
    EXPECT_EQ(fileBytesOrMissing(path("general.qel")),
              QByteArray("\n[General]\nCollectionFormat = QELCF6\nDataField = Ocean\n"));
}

TEST_F(RConfigTest, LineBreaksCannotForgeGroupsOrKeys)
{
    const QString file = path("safe.cfg");
    {
        RConfig config(file, nullptr, QStringLiteral("G"));
        // Each line break character turns into one space, so "\r\n" leaves two. The text stays on
        // the line of its key and cannot start a header when read back.
        config.setEntry(QStringLiteral("title"), QStringLiteral("x\n[Evil]\r\npw = 1"));
        config.setEntry(QStringLiteral("a=b\n[c"), 1);
        config.setEntry(QStringLiteral(" [k"), 2);
        config.setEntry(QStringLiteral("v"), QStringLiteral("old"));
        // Replacement is a second way for line breaks to enter a value, so it must clean them as
        // setEntry does.
        EXPECT_EQ(config.replaceInValues(QStringLiteral("old"), QStringLiteral("\n[Evil2]")), 1);
    }
    RConfig back(file);
    EXPECT_EQ(back.groupNames(), QStringList {QStringLiteral("G")});
    // The four are title, the key with "=" and a line break, the key starting with "[", and v: no
    // key was split in two or taken for a header.
    EXPECT_EQ(back.groupEntryCount(), 4);
    EXPECT_EQ(back.getEntry(QStringLiteral("title")), QStringLiteral("x [Evil]  pw = 1"));
}

TEST_F(RConfigTest, TypedGettersAndSetters)
{
    RConfig config(path("typed.cfg"), nullptr, QStringLiteral("T"));
    // An empty value gives the caller's default (-7 or -7.5), while text that is not a number as a
    // whole gives 0, as "12abc" does. 2147483648 is one past the largest int, so it reads as 0
    // there but in full as a double. The smallest int is spelled -2147483647 - 1 because
    // 2147483648 does not fit an int literal.
    struct
    {
        const char* value;
        int asInt;
        double asDouble;
    } cases[] = {
        {" 12 ", 12, 12.0},
        {"12abc", 0, 0.0},
        {"", -7, -7.5},
        {"-1e+10", 0, -1e10},
        {"1,5", 0, 0.0},
        {"+3", 3, 3.0},
        {"2147483647", 2147483647, 2147483647.0},
        {"2147483648", 0, 2147483648.0},
        {"-2147483648", -2147483647 - 1, -2147483648.0},
        {"0x10", 0, 0.0},
        {"1 000", 0, 0.0},
    };
    for (const auto& c : cases) {
        config.setEntry(QStringLiteral("k"), QString::fromLatin1(c.value));
        EXPECT_EQ(config.getIntEntry(QStringLiteral("k"), -7), c.asInt) << c.value;
        EXPECT_DOUBLE_EQ(config.getFloatEntry(QStringLiteral("k"), -7.5), c.asDouble) << c.value;
    }
    EXPECT_EQ(config.getIntEntry(QStringLiteral("absent"), 9), 9);
    EXPECT_EQ(config.getFloatEntry(QStringLiteral("absent"), 0.25), 0.25);

    // Doubles keep six significant digits and turn to exponent form when very large or small:
    // 1234567.8 becomes 1.23457e+06, while 100 stays plain.
    struct
    {
        double value;
        const char* text;
    } doubles[] = {{0.5, "0.5"}, {1.2345678e6, "1.23457e+06"}, {-1e10, "-1e+10"}, {100, "100"}, {1e-5, "1e-05"}};
    for (const auto& c : doubles) {
        config.setEntry(QStringLiteral("d"), c.value);
        EXPECT_EQ(config.getEntry(QStringLiteral("d")), QLatin1String(c.text));
    }
    config.setEntry(QStringLiteral("i"), -42);
    EXPECT_EQ(config.getEntry(QStringLiteral("i")), QStringLiteral("-42"));

    // The setter puts a separator after each item, the last included, so reading the list back
    // with "," yields an extra empty item.
    config.setEntry(QStringLiteral("l"), QStringList {QStringLiteral("a"), QStringLiteral("b")}, QLatin1Char(','));
    EXPECT_EQ(config.getEntry(QStringLiteral("l")), QStringLiteral("a,b,"));
    EXPECT_EQ(config.getListEntry(QStringLiteral("l"), QLatin1Char(',')),
              (QStringList {QStringLiteral("a"), QStringLiteral("b"), QString()}));
    // With a space as separator the trailing one is trimmed off with the value, so no empty item
    // comes back.
    config.setEntry(QStringLiteral("l"), QStringList {QStringLiteral("a"), QStringLiteral("b")}, QLatin1Char(' '));
    EXPECT_EQ(config.getListEntry(QStringLiteral("l"), QStringLiteral(" ")),
              (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    // An empty list must not come back as a list of one empty string.
    config.setEntry(QStringLiteral("l"), QStringList(), QLatin1Char(','));
    EXPECT_TRUE(config.getListEntry(QStringLiteral("l"), QLatin1Char(',')).isEmpty());

    config.setEntry(QStringLiteral("h"), QByteArray("\x00\xAB\x7F", 3));
    EXPECT_EQ(config.getEntry(QStringLiteral("h")), QStringLiteral("00ab7f"));
    // Decoding skips characters that are not hex digits and takes either case, so these eight
    // characters still give three bytes.
    config.setEntry(QStringLiteral("h"), QStringLiteral("00 AB-7f"));
    EXPECT_EQ(config.getByteArrayEntry(QStringLiteral("h")), QByteArray("\x00\xAB\x7F", 3));
    // The default is returned as it stands: "dd" remains two letters and is not decoded to one
    // byte.
    EXPECT_EQ(config.getByteArrayEntry(QStringLiteral("absent"), "dd"), QByteArray("dd"));

    // A blank value still counts as present, so getEntry returns it trimmed to nothing and ignores
    // the default. getNonEmptyEntry does fall back, and leaves its default untrimmed, unlike
    // getEntry.
    config.setEntry(QStringLiteral("e"), QStringLiteral("  "));
    EXPECT_EQ(config.getEntry(QStringLiteral("e"), QStringLiteral("d")), QString());
    EXPECT_EQ(config.getNonEmptyEntry(QStringLiteral("e"), QStringLiteral(" d ")), QStringLiteral(" d "));
    EXPECT_EQ(config.getEntry(QStringLiteral("absent"), QStringLiteral("  d ")), QStringLiteral("d"));

    // An entry is returned if its path exists, and a directory is enough. Otherwise the trimmed
    // default comes back without having to exist.
    config.setEntry(QStringLiteral("f"), dir.path());
    EXPECT_EQ(config.getFileEntry(QStringLiteral("f"), QStringLiteral("x")), dir.path());
    config.setEntry(QStringLiteral("f"), dir.filePath(QStringLiteral("nothing")));
    EXPECT_EQ(config.getFileEntry(QStringLiteral("f"), QStringLiteral(" a/b ")), QStringLiteral("a/b"));
}

TEST_F(RConfigTest, NoGroupSelectedStoresNothing)
{
    RConfig config(path("missing.cfg"));
    EXPECT_TRUE(config.groupNames().isEmpty());
    // Without a selected group the value is dropped silently, and the getter below falls back to
    // its default.
    config.setEntry(QStringLiteral("k"), 1);
    config.clearGroup();
    EXPECT_FALSE(config.isModified());
    EXPECT_FALSE(config.deleteEntry(QStringLiteral("k")));
    EXPECT_EQ(config.getIntEntry(QStringLiteral("k"), 5), 5);
    EXPECT_EQ(config.groupEntryCount(), 0);
    EXPECT_TRUE(config.write(path("other.cfg"))); // nothing to write
    EXPECT_FALSE(QFile::exists(path("other.cfg")));
    EXPECT_EQ(config.path(), path("missing.cfg"));
}

TEST_F(RConfigTest, WriteWithoutGroupsKeepsTheFile)
{
    putFile(path("keep.cfg"), "[A]\nk = 1\n");
    RConfig config(path("keep.cfg"));
    config.clear();
    EXPECT_TRUE(config.write());
    // The bytes lack the blank line that a real write puts before each header, which shows that
    // the file was not rewritten.
    EXPECT_EQ(fileBytesOrMissing(path("keep.cfg")), QByteArray("[A]\nk = 1\n"));
}

TEST_F(RConfigTest, FailedWriteKeepsChangesAndDropsSelection)
{
    RConfig config(path("no/such/dir/x.cfg"), nullptr, QStringLiteral("G"));
    config.setEntry(QStringLiteral("k"), 1);
    EXPECT_FALSE(config.write());
    EXPECT_TRUE(config.isModified());
    // The count is 0 because no group is selected any more, not because the entry is lost: the
    // write to another path below still contains it.
    EXPECT_EQ(config.groupEntryCount(), 0);
    EXPECT_TRUE(config.write(path("x.cfg")));
    EXPECT_EQ(fileBytesOrMissing(path("x.cfg")), QByteArray("\n[G]\nk = 1\n"));
}

TEST_F(RConfigTest, UnchangedEntriesLeaveTheFileAlone)
{
    putFile(path("same.cfg"), "[A]\nk = 1\ns = text\n");
    RConfig config(path("same.cfg"), nullptr, QStringLiteral("A"));
    // The number is compared as its text "1", so setting an equal value is no change.
    config.setEntry(QStringLiteral("k"), 1);
    config.setEntry(QStringLiteral("s"), "text");
    EXPECT_FALSE(config.isModified());
    // With the file gone, a needless write would show by creating it again.
    ASSERT_TRUE(QFile::remove(path("same.cfg")));
    EXPECT_TRUE(config.writeChanges());
    EXPECT_FALSE(QFile::exists(path("same.cfg")));

    // A new key is a change, also with an empty value; written once.
    config.setEntry(QStringLiteral("e"), QString());
    EXPECT_TRUE(config.isModified());
    EXPECT_TRUE(config.writeChanges());
    EXPECT_FALSE(config.isModified());
    // The whole contents come from memory, so the removed file is rebuilt with its old entries
    // too.
    EXPECT_EQ(fileBytesOrMissing(path("same.cfg")), QByteArray("\n[A]\ne = \nk = 1\ns = text\n"));
}

TEST_F(RConfigTest, RefreshDropsChangesAndReselects)
{
    putFile(path("r.cfg"), "[A]\nk = 1\n[B]\nk = 2\n");
    RConfig config(path("r.cfg"), nullptr, QStringLiteral("A"));
    config.setEntry(QStringLiteral("k"), 99);
    // refresh() without an argument selects the current group again. "New" is not in the file, so
    // it is created empty, without marking the object modified.
    config.setGroup(QStringLiteral("New"));
    config.refresh();
    EXPECT_FALSE(config.isModified());
    EXPECT_EQ(config.groupNames(), (QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("New")}));
    EXPECT_EQ(config.groupEntryCount(), 0); // "New" again
    // Naming a group replaces the selection, so "New" is not created this time.
    config.refresh(QStringLiteral("A"));
    EXPECT_EQ(config.getIntEntry(QStringLiteral("k")), 1);
    EXPECT_FALSE(config.hasGroup(QStringLiteral("New")));

    EXPECT_TRUE(config.deleteEntry(QStringLiteral("k")));
    EXPECT_TRUE(config.isModified());
    config.refresh();
    EXPECT_EQ(config.getIntEntry(QStringLiteral("k")), 1);
}

// A refresh of a file nobody changed takes what was read; every other change to the file is read again.
TEST_F(RConfigTest, RefreshReadsWhatChangedTheFile)
{
    struct
    {
        const char* what;
        std::function<void(const QString&)> change;
        // The value expected in group "A" after the refresh; an empty string marks the case where
        // the file is gone.
        const char* k;
    } cases[] = {
        {"unchanged", [](const QString&) {}, "1"},
        {"replaced by another writer",
         [](const QString& p) {
             // The other object writes when it goes out of scope at the end of the lambda, before
             // the refresh under test.
             RConfig other(p, nullptr, QStringLiteral("A"));
             other.setEntry(QStringLiteral("k"), 7);
         },
         "7"},
        {"written in place, of the same size", [](const QString& p) { putFile(p, "[A]\nk = 3\n[B]\nk = 2\n"); },
         "3"},
        {"written in place, longer", [](const QString& p) { putFile(p, "[A]\nk = 12\n[B]\nk = 2\n"); }, "12"},
        {"removed", [](const QString& p) { QFile::remove(p); }, ""},
    };
    for (const auto& c : cases) {
        const QString p = path("refresh.cfg");
        putFile(p, "[A]\nk = 1\n[B]\nk = 2\n");
        // Without this wait the first read might not be trusted, and the unchanged case would read
        // the file again instead of reusing what was read.
        waitPastChangeOf(p);
        RConfig config(p);
        config.setEntry(QStringLiteral("k"), 99); // in the last group read, "B"
        c.change(p);
        config.refresh();
        if (c.k[0]) {
            EXPECT_FALSE(config.isModified()) << c.what;
        }
        // "B" holds 2 in each version of the file, so this shows that 99 was dropped and "B"
        // selected again.
        EXPECT_EQ(config.getEntry(QStringLiteral("k")), QLatin1String(c.k[0] ? "2" : "")) << c.what;
        config.refresh(QStringLiteral("A"));
        EXPECT_EQ(config.getEntry(QStringLiteral("k")), QLatin1String(c.k)) << c.what;
        // What the object wrote itself is read again.
        config.setEntry(QStringLiteral("k"), 5);
        ASSERT_TRUE(config.write()) << c.what;
        // No wait here: this change may fall within the same clock tick as the object's own write,
        // and the refresh must still notice it.
        putFile(p, "[A]\nk = 6\n");
        config.refresh(QStringLiteral("A"));
        EXPECT_EQ(config.getEntry(QStringLiteral("k")), QStringLiteral("6")) << c.what;
        QFile::remove(p);
    }
}

TEST_F(RConfigTest, ReplaceInValuesCountsChangedValues)
{
    putFile(path("rep.cfg"), "[A]\na = /old/x/old\nb = other\n[B]\nc = /old\n[C]\nd = OLD\n");
    // The count is of values, not occurrences: "/old/x/old" is changed twice but counts once. An
    // empty group name means all groups, which adds "c" in "B" and makes 2. "OLD" stays, since
    // case matters, and an unknown group gives 0.
    struct
    {
        const char* group;
        int count;
    } cases[] = {{"A", 1}, {"", 2}, {"Missing", 0}};
    for (const auto& c : cases) {
        RConfig config(path("rep.cfg"), nullptr, QStringLiteral("B"));
        EXPECT_EQ(config.replaceInValues(QStringLiteral("/old"), QStringLiteral("/new"), QLatin1String(c.group)),
                  c.count)
            << c.group;
        EXPECT_EQ(config.isModified(), c.count > 0);
        // Replacing in another group leaves "B" selected, so "c" can be read without selecting
        // again.
        EXPECT_EQ(config.getEntry(QStringLiteral("c")), c.count == 2 ? QStringLiteral("/new") : QStringLiteral("/old"));
        if (c.count > 0) {
            config.setGroup(QStringLiteral("A"));
            EXPECT_EQ(config.getEntry(QStringLiteral("a")), QStringLiteral("/new/x/new"));
        }
        // Dropping the changes keeps the destructor from writing them.
        config.refresh(); // leave the file as it was for the next case
    }
}
