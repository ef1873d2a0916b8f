/*
 * Keeps the application's template list in memory and mirrors it to the settings store under one
 * key. Each list edit emits templatesChanged and then writes the whole list back with
 * saveTemplates; setTemplates on its own only emits. The constructor loads at once, falling back
 * to the built-in list when nothing stored decodes. generateOrganizationPreview is static and uses
 * none of this state: it computes where each file would land under a base folder and flags results
 * that leave it.
 */
#include "services/TemplateService.h"

#include "platform/LogError.h"
#include "platform/UserDefaults.h"
#include "services/TemplateProcessor.h"
#include "utilities/Uuid.h"

#include <QDir>

TemplateService::TemplateService(const QString &storageKey, QObject *parent) : QObject(parent), m_storageKey(storageKey)
{
    loadTemplates();
}

void TemplateService::setTemplates(const QList<Template> &templates)
{
    // No save happens here; loadTemplates and resetToDefaults call saveTemplates themselves
    // afterwards.
    m_templates = templates;
    Q_EMIT templatesChanged();
}

void TemplateService::updateTemplate(const Template &updated)
{
    for (Template &item : m_templates) {
        // The early return means only the first matching id is replaced; for an unknown id nothing
        // is emitted and nothing is saved.
        if (item.id == updated.id) {
            item = updated;
            Q_EMIT templatesChanged();
            saveTemplates();
            return;
        }
    }
}

void TemplateService::appendTemplate(const Template &added)
{
    m_templates.append(added);
    Q_EMIT templatesChanged();
    saveTemplates();
}

Template TemplateService::duplicateTemplate(const Template &original)
{
    Template copy = original;
    copy.id = makeUuid();
    // Duplicating a copy stacks the suffix: "X Copy" becomes "X Copy Copy".
    copy.name = original.name + QStringLiteral(" Copy");
    appendTemplate(copy);
    return copy;
}

void TemplateService::removeTemplate(const QUuid &id)
{
    // Removes every template with this id. The signal and the save happen even when none matched.
    m_templates.removeIf([&](const Template &item) { return item.id == id; });
    Q_EMIT templatesChanged();
    saveTemplates();
}

void TemplateService::resetToDefaults()
{
    setTemplates(Template::defaultTemplates());
    saveTemplates();
}

QList<Template> TemplateService::renamingTemplates() const
{
    QList<Template> result;
    for (const Template &item : m_templates) {
        if (item.renames())
            result.append(item);
    }
    return result;
}

QList<Template> TemplateService::folderTemplates() const
{
    QList<Template> result;
    for (const Template &item : m_templates) {
        if (item.organizes())
            result.append(item);
    }
    return result;
}

void TemplateService::loadTemplates()
{
    QSettings &store = UserDefaults::store();
    const QVariant stored = store.value(m_storageKey);
    // An absent key skips the backup and goes straight to the defaults.
    if (stored.isValid()) {
        const QByteArray data = stored.toByteArray();
        if (std::optional<QList<Template>> decoded = Template::decodeList(data)) {
            setTemplates(*decoded);
            return;
        }
        // An earlier unreadable value stays: each new one gets a numbered key
        // (".unreadable 2", ...), unless it is that same value again.
        QString backupKey = m_storageKey + QStringLiteral(".unreadable");
        // With key "k", when "k.unreadable" holds a different value, "k.unreadable 2" is tried,
        // then 3, and so on. The loop stops at the first free slot or at a slot holding this same
        // value, which is then overwritten with an identical value.
        for (int number = 2; store.contains(backupKey) && store.value(backupKey) != stored; ++number)
            backupKey = m_storageKey + QStringLiteral(".unreadable %1").arg(number);
        store.setValue(backupKey, stored);
        QV_LOG_ERROR(QStringLiteral("Stored templates could not be read; kept under %1 and replaced by "
                                    "the built-in templates")
                         .arg(backupKey),
                     LogCategory::General);
    }
    // The defaults are written back at once, so the next load decodes them.
    setTemplates(Template::defaultTemplates());
    saveTemplates();
}

void TemplateService::saveTemplates()
{
    const std::optional<QByteArray> data = Template::encodeList(m_templates);
    // When encoding fails, the store keeps its previous value.
    if (!data)
        return;
    UserDefaults::store().setValue(m_storageKey, *data);
}

bool TemplateService::isBelow(const QString &path, const QString &folder)
{
    // The root needs its own case: the general test would require a "//" prefix.
    if (folder == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(u'/');
    // With folder "/a/b", "/a/bc" is rejected by the separator check. "/a/b" itself and "/a/b/"
    // are rejected by the size check.
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == u'/';
}

QList<TemplateService::OrganizationPreview>
TemplateService::generateOrganizationPreview(const Template &templateValue, const QList<FileItem> &items,
                                             const QString &baseFolder, const QHash<QString, FileMetadata> &metadata)
{
    const QString base = QDir::cleanPath(baseFolder);
    QList<OrganizationPreview> previews;
    previews.reserve(items.size());
    // Each pattern is read once, each file's values worked out once.
    const TemplateProcessor::CompiledPattern folderPattern =
        TemplateProcessor::compile(templateValue.organizes() ? *templateValue.folderPattern : QString());
    const TemplateProcessor::CompiledPattern renamingPattern =
        TemplateProcessor::compile(templateValue.renames() ? *templateValue.renamingPattern : QString());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FileItem &item = items.at(i);
        const TemplateProcessor::FileInputs inputs = TemplateProcessor::inputsFor(item, metadata);
        // Counters are 1-based in list order, so the third item gets 3.
        const int counter = int(i + 1);

        const QString folderText =
            templateValue.organizes() ? TemplateProcessor::expand(folderPattern, inputs, counter, false) : QString();
        std::optional<QString> newName;
        if (templateValue.renames())
            newName = TemplateProcessor::expand(renamingPattern, inputs, counter, true);

        OrganizationPreview preview;
        preview.id = makeUuid();
        preview.sourceItem = item;
        preview.newFileName = newName;
        // Both texts are joined as relative paths, whatever they start with.
        preview.destinationFolder = folderText.isEmpty() ? base : QDir::cleanPath(base + u'/' + folderText);
        // Without a rename, the item's own name is used.
        preview.destinationFile = QDir::cleanPath(preview.destinationFolder + u'/' + newName.value_or(item.name));
        // The file must lie strictly below the base. The folder may equal the base, but any other
        // folder must also lie below it.
        preview.escapesOutputFolder = !isBelow(preview.destinationFile, base) ||
                                      (preview.destinationFolder != base && !isBelow(preview.destinationFolder, base));
        previews.append(preview);
    }
    return previews;
}
