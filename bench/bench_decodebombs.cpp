// Small files that declare huge pictures, through every way the application
// decodes an image: the time each entry point takes (median) and the peak
// memory of a process that does only that. See README.md.
#include "platform/ImageLoader.h"
#include "platform/LargeBufferPolicy.h"
#include "platform/imaging/FileImageEncoder.h"
#include "preview/PreviewImage.h"
#include "services/ImageEncoder.h"
#include "support/DecodingBombs.h"
#include "support/ImageFixtures.h"
#include "support/Median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace DecodingBombs;

namespace {

// The order here is the order of rows in the report. The last two entries both go through
// FileImageEncoder.
const QStringList kEntries = {"thumbnail", "facts", "preview", "model request", "resize", "template"};

// What one entry point hands on, as a size (invalid when it refuses).
QSize runEntry(const QString &entry, const QString &file)
{
    // A null image maps to an invalid QSize, which the child prints as -1x-1 and the parent
    // reports as "refused".
    auto size = [](const QImage &image) { return image.isNull() ? QSize() : image.size(); };
    if (entry == "thumbnail")
        return size(ImageLoader::loadThumbnail(file, 200));
    if (entry == "facts") {
        const std::optional<ImageProperties> properties = ImageLoader::readProperties(file);
        return properties ? properties->pixelSize : QSize();
    }
    if (entry == "preview") {
        const PreviewImagePtr preview = PreviewImage::load(file);
        return preview ? preview->size() : QSize();
    }
    if (entry == "model request") {
        bool failed = false;
        // The size reported is that of the JPEG produced, decoded again, not the size the file
        // declares.
        const QByteArray jpeg = ImageEncoder::encodeJpeg(file, ImageEncoder::kMaxPixelSize, &failed);
        return failed ? QSize() : QImage::fromData(jpeg, "jpeg").size();
    }
    // For "resize" the rule fits the picture inside 1000x1000: 16000x16000 becomes 1000x1000 and
    // 20000x13000 becomes 1000x650. For "template" the rule stays empty.
    FileImageEncoder::SizeRule rule;
    if (entry == "resize")
        rule = [](const QSize &s) { return s.scaled(1000, 1000, Qt::KeepAspectRatio); };
    const FileImageEncoder::Result result =
        FileImageEncoder::encode({file, FileImageEncoder::OutputFormat::jpeg, 0.8, rule});
    const auto *encoded = std::get_if<FileImageEncoder::Encoded>(&result);
    return encoded ? encoded->size : QSize();
}

// VmHWM is the process's peak resident size, given in kB: 524288 kB gives 512 MB. The result is 0
// when the file cannot be read or has no such line.
double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// In a child process: runs one entry point `runs` times on one file and
// prints the median milliseconds, the peak resident memory and the result.
int runChild(const QString &entry, const QString &file, int runs)
{
    std::vector<double> times;
    QSize result;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        result = runEntry(entry, file);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // The parent splits this line on spaces and expects exactly these three fields, in this order.
    std::printf("%.1f %.1f %dx%d\n", median(times), peakResidentMegabytes(), result.width(), result.height());
    return 0;
}

struct Fixture
{
    QString name;
    QString file;
    int runs;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The policy is applied before the child branch, so child processes decode under the same
    // policy as the parent.
    LargeBufferPolicy::apply();
    const QStringList arguments = app.arguments();
    // Any other set of arguments makes this process the parent, which builds the fixtures and
    // starts one child for each file and entry point.
    if (arguments.size() == 5 && arguments[1] == "--child")
        return runChild(arguments[2], arguments[3], arguments[4].toInt());

    QTemporaryDir dir;
    auto at = [&](const QString &name) { return dir.filePath(name); };
    std::printf("making fixtures...\n");
    std::fflush(stdout);
    const QByteArray photo = truncatedJpeg(QSize(8000, 6000), 1.0);
    // The real 16000x16000 picture takes about 768 MB in RGB888 (16000 × 16000 × 3 bytes). It is
    // dropped once saved, so the parent does not keep it while the children run.
    QImage large(16000, 16000, QImage::Format_RGB888);
    large.fill(Qt::darkCyan);
    large.save(at("large.png"));
    large = QImage();
    const std::vector<Fixture> fixtures = {
        {"baseline JPEG declaring 16000x16000", write(at("b16.jpg"), jpegDeclaring(QSize(16000, 16000))), 3},
        {"baseline JPEG declaring 20000x13000", write(at("b20.jpg"), jpegDeclaring(QSize(20000, 13000))), 3},
        {"progressive JPEG declaring 16000x16000",
         write(at("p16.jpg"), jpegDeclaring(QSize(16000, 16000), Coding::progressive)), 3},
        {"arithmetic JPEG declaring 16000x16000",
         write(at("a16.jpg"), jpegDeclaring(QSize(16000, 16000), Coding::arithmetic)), 3},
        {"8000x6000 JPEG cut at 900 kB", write(at("cut.jpg"), photo.left(900 * 1024)), 3},
        {"TIFF 16000x16000, strips sharing data",
         write(at("shared.tif"), tiffDeclaring(QSize(16000, 16000), TiffStrips::shared)), 3},
        {"TIFF 16000x16000, strips past the end",
         write(at("missing.tif"), tiffDeclaring(QSize(16000, 16000), TiffStrips::missing).left(12000)), 3},
        {"really 16000x16000 (flat PNG)", at("large.png"), 1},
    };

    std::printf("goal for files under 1 MB: each entry point under 5000 ms and 1024 MB; the real 16000x16000 "
                "PNG may take longer, within the memory budget\n");
    std::printf("%-42s %-14s %10s %10s  %s\n", "file (size)", "entry", "median ms", "peak MB", "result");
    for (const Fixture &fixture : fixtures) {
        // The size is whole kB, rounded down by integer division.
        const QString label = QStringLiteral("%1 (%2 kB)").arg(fixture.name).arg(QFileInfo(fixture.file).size() / 1024);
        for (const QString &entry : kEntries) {
            QProcess child;
            // Each child is this same executable, so a crash or an exhausted memory budget ends
            // only that one measurement.
            child.start(QCoreApplication::applicationFilePath(),
                        {"--child", entry, fixture.file, QString::number(fixture.runs)});
            child.waitForFinished(-1);
            const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(' ');
            // Fewer than three fields means the child printed no result line, for instance because
            // it was killed before the end.
            if (fields.size() < 3) {
                std::printf("%-42s %-14s failed to run\n", qPrintable(label), qPrintable(entry));
                continue;
            }
            const QString result = fields[2] == "-1x-1" ? QStringLiteral("refused") : fields[2];
            std::printf("%-42s %-14s %10s %10s  %s\n", qPrintable(label), qPrintable(entry), qPrintable(fields[0]),
                        qPrintable(fields[1]), qPrintable(result));
            std::fflush(stdout);
        }
    }
    return 0;
}
