/*
 * Tests TemplateService, which keeps a template list under one settings key through UserDefaults,
 * and its static organisation preview. On first run the service stores the built-in templates, and
 * it moves unreadable data to the key plus ".unreadable" before replacing it. Edits save to the
 * store and are read back by a new service on the same key. init clears the settings before each
 * test so every test starts from a first run. stored() decodes what was actually written, so tests
 * compare the store with the list in memory.
 */
#include "platform/UserDefaults.h"
#include "services/TemplateService.h"
#include "support/FakeItems.h"
#include "support/SettingsSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// Template storage (first run, damaged data, edits that save) and the
// organisation preview with its containment check.
class TemplateServiceTest : public QObject
{
    Q_OBJECT

    const QString m_key = QStringLiteral("savedTemplatesV2");

    static QStringList names(const QList<Template> &templates)
    {
        QStringList result;
        for (const Template &item : templates)
            result.append(item.name);
        return result;
    }

    QList<Template> stored() const
    {
        // Gives an empty list both when the key is absent and when decoding fails.
        return Template::decodeList(UserDefaults::store().value(m_key).toByteArray()).value_or(QList<Template>{});
    }

private Q_SLOTS:
    void init() { clearSettings(); }

    void firstRunStoresTheBuiltInTemplates()
    {
        TemplateService service(m_key);
        // Six built-ins in this fixed order; the preview tests below pick them by index.
        QCOMPARE(names(service.templates()),
                 (QStringList{"Date Prefix", "Organize by Date", "Organize by Year/Month", "Date Rename + Organize",
                              "Camera Sort", "Full Organization"}));
        QCOMPARE(stored(), service.templates());
        QCOMPARE(names(service.renamingTemplates()),
                 (QStringList{"Date Prefix", "Date Rename + Organize", "Camera Sort", "Full Organization"}));
        // folderTemplates yields five of the six, and renamingTemplates four.
        QCOMPARE(service.folderTemplates().size(), 5);
        // A clean first run sets nothing aside.
        QVERIFY(!UserDefaults::store().contains(m_key + ".unreadable"));
    }

    void unreadableDataIsKeptAsideAndReplaced_data()
    {
        QTest::addColumn<QByteArray>("data");
        // Three kinds of damage: truncated JSON, an entry without a name, and a resize format
        // value the decoder rejects.
        QTest::newRow("invalid json") << QByteArray("[{\"id\":");
        QTest::newRow("missing name") << QByteArray("[{\"id\":\"3F2504E0-4F89-41D3-9A0C-0305E82C3301\"}]");
        QTest::newRow("unknown format") << QByteArray(
            "[{\"id\":\"3F2504E0-4F89-41D3-9A0C-0305E82C3301\",\"name\":\"a\",\"resizeSettings\":"
            "{\"enabled\":true,\"quality\":1,\"format\":\"webp\",\"excludeRawFiles\":true}}]");
    }

    void unreadableDataIsKeptAsideAndReplaced()
    {
        QFETCH(QByteArray, data);
        UserDefaults::store().setValue(m_key, data);
        TemplateService service(m_key);
        // Any damage gives the six built-ins, which are saved over the damaged key while the raw
        // bytes are kept under ".unreadable".
        QCOMPARE(service.templates().size(), 6);
        QCOMPARE(stored().size(), 6);
        QCOMPARE(UserDefaults::store().value(m_key + ".unreadable").toByteArray(), data);
    }

    void storedEmptyListStaysEmpty()
    {
        // A stored empty list is taken as the user's choice, not as a first run: it is neither
        // refilled nor rewritten.
        UserDefaults::store().setValue(m_key, QByteArray("[]"));
        TemplateService service(m_key);
        QVERIFY(service.templates().isEmpty());
        QCOMPARE(UserDefaults::store().value(m_key).toByteArray(), QByteArray("[]"));
    }

    void editsSaveAndSurviveARestart()
    {
        TemplateService service(m_key);
        QSignalSpy changed(&service, &TemplateService::templatesChanged);
        Template first = service.templates().first();
        first.resizeSettings = ResizeSettings{true, 800, 600, 0.5, ImageFormat::png, false};
        first.metadataAdjustmentSettings = MetadataAdjustmentSettings{};
        first.metadataAdjustmentSettings->enabled = true;
        first.metadataAdjustmentSettings->fieldEdits.insert("IPTC:City", "Bergen");
        service.updateTemplate(first);

        // A duplicate carries every setting under a new id.
        const Template copy = service.duplicateTemplate(first);
        QVERIFY(copy.id != first.id);
        QCOMPARE(copy.name, first.name + " Copy");
        Template expected = first;
        expected.id = copy.id;
        expected.name = copy.name;
        QCOMPARE(copy, expected);

        // Removes the second template; six built-ins plus the copy minus this one leaves six.
        service.removeTemplate(service.templates().at(1).id);
        // The update, the duplicate and the removal should each emit templatesChanged, so at least
        // three signals.
        QVERIFY(changed.count() >= 3);

        // A fresh service on the same key shows that each edit was saved; the copy is appended at
        // the end.
        TemplateService reloaded(m_key);
        QCOMPARE(reloaded.templates(), service.templates());
        QCOMPARE(reloaded.templates().size(), 6);
        QCOMPARE(reloaded.templates().first(), first);
        QCOMPARE(reloaded.templates().last(), copy);
    }

    void unknownIdAndUnencodableListChangeNothingStored()
    {
        TemplateService service(m_key);
        // The snapshot covers all settings, so any write at all would show up as a difference.
        const auto before = settingsSnapshot();
        Template stranger = service.templates().first();
        stranger.id = QUuid::createUuid();
        stranger.name = "Other";
        // Updating an id that is not in the list is ignored.
        service.updateTemplate(stranger);
        QCOMPARE(settingsSnapshot(), before);

        Template broken = service.templates().first();
        // JSON has no NaN, so this list cannot be encoded: the edit stays in memory but nothing is
        // written.
        broken.resizeSettings = ResizeSettings{true, 10, 10, qQNaN(), ImageFormat::jpeg, true};
        service.updateTemplate(broken);
        QVERIFY(qIsNaN(service.templates().first().resizeSettings->quality)); // kept in memory
        QCOMPARE(settingsSnapshot(), before);                                 // never stored
    }

    void resetBringsNewIds()
    {
        TemplateService service(m_key);
        const QUuid old = service.templates().first().id;
        service.setTemplates({});
        // Saving an empty list writes "[]"; resetToDefaults then stores six built-ins with new
        // ids.
        service.saveTemplates();
        QCOMPARE(UserDefaults::store().value(m_key).toByteArray(), QByteArray("[]"));
        service.resetToDefaults();
        QCOMPARE(stored().size(), 6);
        QVERIFY(service.templates().first().id != old);
    }

    void organizationPreview()
    {
        const QList<Template> defaults = Template::defaultTemplates();
        FileItem photo = FakeItems::item("IMG_1.jpg");
        FileMetadata facts;
        facts.dateTaken = QDateTime(QDate(2025, 1, 2), QTime(10, 0));
        QHash<QString, FileMetadata> metadata{{photo.path, facts}};

        // Index 1 is "Organize by Date": the date taken 2025-01-02 gives the folder 2025/01/02,
        // joined to "/out/" without a doubled slash. This template renames nothing, so newFileName
        // is empty.
        auto previews = TemplateService::generateOrganizationPreview(defaults.at(1), {photo}, "/out/", metadata);
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.at(0).destinationFolder, QStringLiteral("/out/2025/01/02"));
        QCOMPARE(previews.at(0).destinationFile, QStringLiteral("/out/2025/01/02/IMG_1.jpg"));
        QVERIFY(!previews.at(0).newFileName);
        QVERIFY(!previews.at(0).escapesOutputFolder);

        // Index 3 renames with a counter: the suffixes follow list order (c, a, b get 001, 002,
        // 003), not name order, and each preview gets its own id.
        const QList<FileItem> three{FakeItems::item("c.jpg"), FakeItems::item("a.jpg"), FakeItems::item("b.jpg")};
        previews = TemplateService::generateOrganizationPreview(defaults.at(3), three, "/out", {});
        QVERIFY(previews.at(0).newFileName->endsWith("_001.jpg"));
        QVERIFY(previews.at(1).newFileName->endsWith("_002.jpg"));
        QVERIFY(previews.at(2).destinationFile.endsWith("_003.jpg"));
        QVERIFY(previews.at(0).id != previews.at(1).id);

        // An empty renaming pattern leaves the name unchanged (no newFileName), and the file lands
        // directly in /out.
        Template emptyName = defaults.at(0);
        emptyName.renamingPattern = QString();
        previews = TemplateService::generateOrganizationPreview(emptyName, {photo}, "/out", {});
        QVERIFY(!previews.at(0).newFileName);
        QCOMPARE(previews.at(0).destinationFile, QStringLiteral("/out/IMG_1.jpg"));

        Template slashName = defaults.at(0);
        // A slash written in the pattern itself makes a subfolder, unlike slashes taken from file
        // names or tags.
        slashName.renamingPattern = "sub/{original}";
        previews = TemplateService::generateOrganizationPreview(slashName, {photo}, "/out", {});
        QCOMPARE(previews.at(0).destinationFile, QStringLiteral("/out/sub/IMG_1.jpg"));
    }

    void destinationsThatLeaveTheOutputFolderAreMarked_data()
    {
        QTest::addColumn<QString>("folderPattern");
        QTest::addColumn<QString>("renamingPattern");
        QTest::addColumn<bool>("escapes");
        // Rows cover parent steps in the folder or name, "." and ".." as a whole name, an absolute
        // folder pattern (joined under /out), a path that goes up and back down inside /out, and a
        // camera model of "../../.." whose slashes are replaced.
        QTest::newRow("parent in folder pattern") << "../{YYYY}"
                                                  << "" << true;
        QTest::newRow("absolute folder pattern is joined relative") << "/etc/{YYYY}"
                                                                    << "" << false;
        QTest::newRow("parent in name") << ""
                                        << "../../{original}" << true;
        QTest::newRow("name is dot-dot") << ""
                                         << ".." << true;
        QTest::newRow("name is dot") << ""
                                     << "." << true;
        QTest::newRow("up and back down") << "a/../b"
                                          << "" << false;
        QTest::newRow("hostile camera stays inside") << "{camera}/"
                                                     << "{camera}" << false;
    }

    void destinationsThatLeaveTheOutputFolderAreMarked()
    {
        QFETCH(QString, folderPattern);
        QFETCH(QString, renamingPattern);
        QFETCH(bool, escapes);
        // The fields are id, name, renaming pattern and folder pattern, with both optional
        // settings left empty.
        Template value{QUuid::createUuid(), "t", renamingPattern, folderPattern, std::nullopt, std::nullopt};
        FileItem photo = FakeItems::item("x.jpg");
        FileMetadata facts;
        facts.cameraModel = "../../..";
        const auto previews =
            TemplateService::generateOrganizationPreview(value, {photo}, "/out", {{photo.path, facts}});
        QCOMPARE(previews.at(0).escapesOutputFolder, escapes);
        // Only rows that stay inside also check that the path really starts under /out/.
        if (!escapes)
            QVERIFY(previews.at(0).destinationFile.startsWith("/out/"));
    }
};

QTEST_GUILESS_MAIN(TemplateServiceTest)
#include "tst_templateservice.moc"
