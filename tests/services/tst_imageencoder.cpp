/*
 * Tests that ImageEncoder turns an image file into single-line base64 JPEG text. The tests cover
 * scaling the longer side down to a limit, applying the orientation tag, developing a DNG's raw
 * data, and failing on unreadable files. The same bad inputs also go through OllamaAPIClient's
 * encoder and the asynchronous form, each with its own error type and text. Fixtures are written
 * into one temporary directory that lives as long as the test object, and results are decoded back
 * into a QImage to check their size.
 */
#include "services/ImageEncoder.h"
#include "services/OllamaAPIClient.h"
#include "services/OllamaAPIError.h"
#include "support/ImageFixtures.h"
#include "support/TestFiles.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace ImageFixtures;

class ImageEncoderTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Every fixture lives under m_dir, so rows with distinct file names never collide within one
    // run.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Forces the JPEG format when decoding, so a null image means the text was not valid base64
    // JPEG data.
    static QImage decode(const QString &base64)
    {
        QImage image;
        image.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG");
        return image;
    }

private Q_SLOTS:
    // With a limit of 2048, 6000x4000 becomes 2048 by 2048*4000/6000 = 1365.3, so 1365. An image
    // already inside the limit is expected back unchanged, never enlarged.
    void scalesToTheLongerSide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("landscape 6000x4000") << 6000 << 4000 << QSize(2048, 1365);
        QTest::newRow("portrait 3000x4500") << 3000 << 4500 << QSize(1365, 2048);
        QTest::newRow("small 1000x800 keeps its size") << 1000 << 800 << QSize(1000, 800);
    }
    void scalesToTheLongerSide()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, expected);
        const QString file = path(QStringLiteral("%1x%2.jpg").arg(width).arg(height));
        QVERIFY(makeJpeg(file, width, height));
        const QString base64 = ImageEncoder::encodeImage(file, 2048);
        // The result must be one unbroken line, and decoding then re-encoding must give identical
        // bytes, which rules out stray characters or odd padding.
        QVERIFY(!base64.contains(u'\n') && !base64.contains(u'\r'));
        QCOMPARE(QByteArray::fromBase64(base64.toLatin1()).toBase64(), base64.toLatin1());
        const QImage image = decode(base64);
        QVERIFY(!image.isNull());
        // Rounding of the shorter side may differ by one pixel.
        QVERIFY2(qAbs(image.width() - expected.width()) <= 1 && qAbs(image.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
    }

    void appliesTheOrientation()
    {
        const QString file = path(QStringLiteral("rotated.jpg"));
        QVERIFY(makeJpeg(file, 400, 200));
        // With orientation value 6, a 400x200 source is expected back as 200x400, with width and
        // height swapped.
        QVERIFY(setOrientation(file, 6));
        const QImage image = decode(ImageEncoder::encodeImage(file, 2048));
        QCOMPARE(image.size(), QSize(200, 400));
    }

    void developsRawDataInsteadOfThePreview()
    {
        // The DNG's embedded preview (640x480) is larger than its sensor image
        // (320x240): a size of about 320 wide shows the raw data was developed.
        const QString file = path(QStringLiteral("shot.dng"));
        QVERIFY(makeDng(file, 320, 240, DngPreview::jpeg, 640, 480));
        const QImage image = decode(ImageEncoder::encodeImage(file, 2048));
        QVERIFY(!image.isNull());
        QVERIFY2(image.width() <= 320 && image.width() >= 300,
                 qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
    }

    void unreadableFilesFailToLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text named .jpg") << QStringLiteral("notes.jpg") << QByteArray("just some text\n");
        QTest::newRow("empty file") << QStringLiteral("empty.jpg") << QByteArray();
        // "-" marks a row where no file is written, so the path does not exist at all.
        QTest::newRow("missing file") << QStringLiteral("missing.jpg") << QByteArray("-");
    }
    void unreadableFilesFailToLoad()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        if (bytes != "-")
            TestFiles::createFile(path(name), bytes);
        try {
            ImageEncoder::encodeImage(path(name), 2048);
            QFAIL("no error");
        } catch (const ImageEncoderError &error) {
            QCOMPARE(error.errorDescription(), QStringLiteral("Failed to load image"));
        }
        // Both encoders must reject the same inputs, each through its own exception type and
        // message.
        try {
            OllamaAPIClient::encodeImageAsBase64(path(name));
            QFAIL("no error");
        } catch (const OllamaAPIError &error) {
            QCOMPARE(error.errorDescription(), QStringLiteral("Failed to decode image file"));
        }
        // The asynchronous form carries the same error through its future.
        QFuture<QString> future = ImageEncoder::encodeImageAsync(path(name), 2048);
        // The error is expected when waitForFinished rethrows it, not at the call that starts the
        // task.
        QVERIFY_THROWS_EXCEPTION(ImageEncoderError, future.waitForFinished());
    }

    // Pins the user-facing texts of the encoding-error kinds, which none of the unreadable inputs
    // above trigger.
    void errorTexts()
    {
        QCOMPARE(ImageEncoderError(ImageEncoderError::Kind::encodingError).errorDescription(),
                 QStringLiteral("Failed to encode image"));
        QCOMPARE(OllamaAPIError::encodingError().errorDescription(), QStringLiteral("Failed to encode image to JPEG"));
    }
};

QTEST_GUILESS_MAIN(ImageEncoderTest)
#include "tst_imageencoder.moc"
