/*
 * Builds one AppState and checks, through its constructionOrder list, that the selection tracker
 * comes before the metadata, thumbnail and exiftool services in that sequence. It then reads back
 * the cache limits and thumbnail size each service was given.
 */
#include "state/AppState.h"

#include <QtTest>

// The image services take their places in the application state's
// construction order, with their fixed sizes.
class TestAppStateImageServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInOrderWithTheirSizes()
    {
        AppState state;
        const QStringList order = state.constructionOrder();
        const qsizetype tracker = order.indexOf("SelectionTracker");
        const qsizetype metadata = order.indexOf("MetadataService");
        const qsizetype thumbnails = order.indexOf("ThumbnailService");
        const qsizetype exifTool = order.indexOf("ExifToolService");
        QVERIFY(tracker >= 0);
        // Because tracker is at least 0, these chained comparisons also prove the other three
        // names are present, since a missing name would give -1.
        QVERIFY(tracker < metadata && metadata < thumbnails && thumbnails < exifTool);
        QCOMPARE(state.metadataService().cache().maxSize(), 1000);
        QCOMPARE(state.thumbnailService().cache().maxSize(), 1000);
        QCOMPARE(state.thumbnailService().thumbnailSize(), QSize(200, 200));
        // Two separate exiftool bridges.
        QVERIFY(&state.metadataService().exifToolService() != &state.exifToolService());
    }
};

QTEST_GUILESS_MAIN(TestAppStateImageServices)
#include "tst_appstateimageservices.moc"
