// Qt reads GIF files but writes none: this static image plug-in writes them through the program's
// GIF encoder, so that QImageWriter with the format "gif" writes single images and, written several
// times on one device, animations. Reading stays with Qt's own plug-in.
#include "drawing/ImageFiles.h"

#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QVariant>
#include <QtPlugin>

#include <memory>

namespace {
class GifWriteHandler : public QImageIOHandler
{
public:
    bool canRead() const override { return false; }
    bool read(QImage*) override { return false; }

    bool write(const QImage& image) override
    {
        if (!encoder)
            encoder = std::make_unique<GifEncoder>(device());
        return encoder->writeFrame(image, comment, loops, GifEncoder::dfltFrameDelay);
    }

    bool supportsOption(ImageOption option) const override { return option == Description; }

    // QImageWriter hands its texts over as "key: value" pairs separated by blank lines.
    void setOption(ImageOption option, const QVariant& value) override
    {
        if (option != Description)
            return;
        const QStringList pairs = value.toString().split(QStringLiteral("\n\n"));
        for (const QString& pair : pairs) {
            const int colon = pair.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            const QString key = pair.left(colon).trimmed();
            const QString text = pair.mid(colon + 1).trimmed();
            if (key == QLatin1String("Description")) {
                comment = text;
            } else if (key == QLatin1String("Loops")) {
                // -1 asks for endless repetition, which the loop block writes as 0; 0 or nothing shows once.
                bool ok = false;
                const int count = text.toInt(&ok);
                loops = !ok || count == 0 ? -1 : (count < 0 ? 0 : count);
            }
        }
    }

private:
    std::unique_ptr<GifEncoder> encoder;
    QString comment;
    int loops = -1;
};
} // namespace

class GifImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "GifImagePlugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override
    {
        if (format.toLower() != "gif" || (device && !device->isWritable()))
            return {};
        return CanWrite;
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new GifWriteHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

Q_IMPORT_PLUGIN(GifImagePlugin)

#include "GifImagePlugin.moc"
