#include "batch/MetadataAdjustmentModel.h"
#include "services/ExifToolService.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "support/ImageFixtures.h"

#include <QTemporaryDir>
#include <QTest>

using DateMode = MetadataAdjustmentModel::DateMode;

// Which date "Adjust Relative to First" starts from: the first image's
// original date, its creation date when that is missing, and none when the
// original date is there but cannot be read.
class FirstImageDateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Dates exchanged with exiftool are local times; fix the zone.
        qputenv("TZ", "Europe/Berlin");
    }

    void firstImageDate_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QDateTime>("expected"); // invalid: no date
        QTest::newRow("original date") << QStringList{"-EXIF:DateTimeOriginal=2024:01:02 03:04:05",
                                                      "-EXIF:CreateDate=2023:05:06 07:08:09"}
                                       << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
        QTest::newRow("creation date only")
            << QStringList{"-EXIF:CreateDate=2023:05:06 07:08:09"} << QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9));
        QTest::newRow("original date unreadable")
            << QStringList{"-EXIF:DateTimeOriginal=not a date", "-EXIF:CreateDate=2023:05:06 07:08:09"} << QDateTime();
    }
    void firstImageDate()
    {
        QFETCH(QStringList, tags);
        QFETCH(QDateTime, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.jpg"));
        QVERIFY(ImageFixtures::makeJpeg(file, 16, 16));
        QVERIFY(ImageFixtures::runExifTool(file, QStringList{"-n"} + tags));
        AppState state;
        state.selectionState().setLeftPaneSelection({FileItem(file)});
        MetadataAdjustmentModel model(state);
        model.handleAppear();
        QTRY_VERIFY_WITH_TIMEOUT(model.isExifToolAvailable() && !model.isLoadingSample(), 20000);
        model.setModeOn(DateMode::relativeToFirst, true);
        if (expected.isValid()) {
            QTRY_VERIFY_WITH_TIMEOUT(model.firstImageCurrentDateTime().has_value(), 20000);
            QCOMPARE(*model.firstImageCurrentDateTime(), expected);
        } else {
            // The tool answers in order: once a later read of the same file
            // is back, the sheet's read has been answered and handled.
            QFuture<QMap<QString, QString>> later = state.exifToolService().readMetadataFields(file);
            QTRY_VERIFY_WITH_TIMEOUT(later.isFinished(), 20000);
            QCoreApplication::processEvents();
            QVERIFY(later.result().contains(QStringLiteral("EXIF:DateTimeOriginal")));
            QVERIFY(!model.firstImageCurrentDateTime());
        }
    }
};

QTEST_MAIN(FirstImageDateTest)
#include "tst_firstimagedate.moc"
