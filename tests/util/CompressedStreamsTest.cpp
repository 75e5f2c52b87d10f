#include "util/CompressedStreams.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

QByteArray rawDeflate(const QByteArray& data)
{
    z_stream s {};
    deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(data.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(int(s.total_out));
    deflateEnd(&s);
    return out;
}

// A gzip member with every optional header field, written here so the header parser
// sees them all; the trailer is left as zeros because it is not verified.
QByteArray gzipWithAllFields(const QByteArray& data, quint32 time)
{
    QByteArray g("\x1f\x8b\x08\x1e", 4);
    for (int i = 0; i < 4; ++i)
        g += char((time >> (8 * i)) & 0xFF);
    g += QByteArray("\x00\x03\x03\x00xyz", 7); // extra flags, OS, 3 bytes of extra field
    g += QByteArray("name.txt\0a comment\0", 19);
    g += QByteArray("\x12\x34", 2); // header checksum
    return g + rawDeflate(data) + QByteArray(8, '\0');
}

QByteArray zlibStream(const QByteArray& data)
{
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(int(length), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 6);
    out.resize(int(length));
    return out;
}

QByteArray tool(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// Text with long repeats and random bytes: fills the LZW dictionary and makes compress
// emit clear codes in block mode.
QByteArray mixedData()
{
    QByteArray data;
    QRandomGenerator rng(7);
    for (int i = 0; i < 20000; ++i)
        data += "station " + QByteArray::number(i % 977) + " depth " + QByteArray::number(i * 3 % 5000) + "\n";
    for (int i = 0; i < 600000; ++i)
        data += char(rng.bounded(256));
    data += QByteArray(70000, 'a');
    return data;
}

struct Decoded
{
    int result;
    QByteArray text;
    QByteArray output;
    time_t time;
};

Decoded decode(const QByteArray& input, int64_t maxBytes = -1)
{
    QTemporaryDir dir;
    QFile in(dir.filePath("in"));
    in.open(QIODevice::WriteOnly);
    in.write(input);
    in.close();
    FILE* fin = fopen(QFile::encodeName(in.fileName()).constData(), "rb");
    FILE* fout = fopen(QFile::encodeName(dir.filePath("out")).constData(), "wb");
    char message[256] = "";
    Decoded d;
    d.time = -1;
    d.result = unzip_nonwinfile(fin, fout, message, &d.time, maxBytes);
    fclose(fin);
    fclose(fout);
    d.text = message;
    QFile out(dir.filePath("out"));
    out.open(QIODevice::ReadOnly);
    d.output = out.readAll();
    return d;
}

TEST(CompressedStreamsTest, DecodesEachKindAndReportsFailures)
{
    const QByteArray text = QByteArray("temperature,salinity\n12.5,35.1\n").repeated(2000);
    const QByteArray data = mixedData();
    const QByteArray gz = tool("gzip", {"-c"}, text);
    const QByteArray gzNoTime = tool("gzip", {"-c", "-n"}, text);
    const QByteArray secondMember = tool("gzip", {"-c"}, "other member");

    struct
    {
        const char* label;
        QByteArray input;
        int result;
        QByteArray text;
        QByteArray output; // checked when not null
        QByteArray prefixOf; // output must be a proper prefix of this
        int64_t maxBytes;
    } cases[] = {
        {"gzip", gz, 0, "", text, {}, -1},
        {"gzip with extra, name, comment and header checksum", gzipWithAllFields(text, 1234567), 0, "", text, {}, -1},
        {"two gzip members give the first", gz + secondMember, 0, "", text, {}, -1},
        {"zlib", zlibStream(data), 0, "", data, {}, -1},
        {"compress 16 bits, block mode", tool("compress", {"-c", "-b16"}, data), 0, "", data, {}, -1},
        {"compress 12 bits", tool("compress", {"-c", "-b12"}, data), 0, "", data, {}, -1},
        {"compress 10 bits", tool("compress", {"-c", "-b10"}, data), 0, "", data, {}, -1},
        {"compress of a short text", tool("compress", {"-c", "-f"}, "abababababab"), 0, "", "abababababab", {}, -1},
        {"empty input", {}, 0, "", QByteArray(""), {}, -1},
        {"truncated gzip keeps what was decoded",
         gzNoTime.left(gzNoTime.size() / 2),
         251,
         "unexpected end of file",
         {},
         text,
         -1},
        {"truncated gzip header", gz.left(6), 251, "unexpected end of file", QByteArray(""), {}, -1},
        {"method 7",
         QByteArray("\x1f\x8b\x07\x00\x00\x00\x00\x00\x00\x03", 10),
         253,
         "unknown compression method",
         QByteArray(""),
         {},
         -1},
        {"reserved flags",
         QByteArray("\x1f\x8b\x08\x20\x00\x00\x00\x00\x00\x03", 10),
         253,
         "unknown header flags set",
         QByteArray(""),
         {},
         -1},
        {"zip signature", QByteArray("PK\x03\x04rest", 8), 253, "incorrect header check", QByteArray(""), {}, -1},
        {"0x1F with another byte",
         QByteArray("\x1f\x00\x00", 3),
         253,
         "incorrect header check",
         QByteArray(""),
         {},
         -1},
        {"lzw flags 0x91", QByteArray("\x1f\x9d\x91\x00\x00", 5), 253, "lzw bits out of range", QByteArray(""), {}, -1},
        {"lzw flags 0x88", QByteArray("\x1f\x9d\x88\x00\x00", 5), 253, "lzw bits out of range", QByteArray(""), {}, -1},
        {"lzw flags 0x70", QByteArray("\x1f\x9d\x70\x00\x00", 5), 253, "unknown lzw flags set", QByteArray(""), {}, -1},
        // first 9-bit code 300
        {"lzw first code above 255",
         QByteArray("\x1f\x9d\x90\x2c\x01", 5),
         253,
         "invalid lzw code",
         QByteArray(""),
         {},
         -1},
        {"bad deflate block", QByteArray("\x78\x9c\xff\xff\xff", 5), 253, "invalid block type", QByteArray(""), {}, -1},
        {"output cap", gz, -108, "extracted data exceed 1000 bytes", {}, text, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Decoded d = decode(c.input, c.maxBytes);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.text.toStdString(), c.text.toStdString());
        if (!c.output.isNull()) {
            EXPECT_TRUE(d.output == c.output) << d.output.size() << " bytes instead of " << c.output.size();
        }
        if (!c.prefixOf.isNull()) {
            EXPECT_LT(d.output.size(), c.prefixOf.size());
            EXPECT_TRUE(c.prefixOf.startsWith(d.output));
        }
    }
}

TEST(CompressedStreamsTest, GzipTimeIsHandedBack)
{
    EXPECT_EQ(decode(gzipWithAllFields("x", 1234567)).time, 1234567);
    EXPECT_EQ(decode(zlibStream("x")).time, 0);
}

TEST(CompressedStreamsTest, MessageIsCutTo254Characters)
{
    char buffer[256];
    memset(buffer, 'z', sizeof buffer);
    setArchiveMessage(buffer, QByteArray(400, 'a').constData());
    EXPECT_EQ(strlen(buffer), 254u);
    setArchiveMessage(nullptr, "no buffer is fine");
}

} // namespace
