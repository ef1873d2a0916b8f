#pragma once

#include "models/FileItem.h"
#include "models/FileMetadata.h"
#include "models/Template.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// The user's templates for the whole application, kept in the user defaults
// as JSON under one key, with six built-in templates whenever nothing usable
// is stored. Lives on the UI thread; reads and writes the store there.
//
// Changing `templates` does not store it: every change below runs
// saveTemplates() itself, and a caller that sets the whole list does so too.
class TemplateService : public QObject
{
    Q_OBJECT
public:
    // Where one file of an organisation preview goes.
    struct OrganizationPreview
    {
        QUuid id;
        FileItem sourceItem;
        QString destinationFolder;          // absolute, cleaned
        std::optional<QString> newFileName; // absent: the template does not rename
        QString destinationFile;            // absolute, cleaned
        // The expanded patterns led outside the output folder (a ".." or an
        // absolute path written in the pattern); the file must not be written.
        bool escapesOutputFolder = false;
    };

    // Loads the list stored under `storageKey` at once.
    explicit TemplateService(const QString &storageKey, QObject *parent = nullptr);

    const QList<Template> &templates() const { return m_templates; }
    void setTemplates(const QList<Template> &templates);
    QString storageKey() const { return m_storageKey; }

    // Replaces the first template with the same id in place and saves;
    // nothing happens for an unknown id.
    void updateTemplate(const Template &updated);
    // The list edits of the template manager; each one saves.
    void appendTemplate(const Template &added);
    // Appends a copy with every setting, a new id and " Copy" after the name.
    Template duplicateTemplate(const Template &original);
    void removeTemplate(const QUuid &id);
    void resetToDefaults();

    // Templates with a non-empty renaming (folder) pattern, in list order.
    QList<Template> renamingTemplates() const;
    QList<Template> folderTemplates() const;

    // The stored list when it decodes; otherwise the built-in templates, saved
    // at once. An unreadable stored value is first kept under the key with
    // ".unreadable" appended and logged, so a damaged list can be recovered.
    void loadTemplates();
    // Stores the list; when it cannot be encoded (a quality that is not a
    // finite number), the stored value stays as it was.
    void saveTemplates();

    // For each item (counter = position + 1): the folder the copy goes to
    // and its full path below `baseFolder`. Touches nothing on disk and no
    // state of the service; safe from any thread.
    static QList<OrganizationPreview> generateOrganizationPreview(const Template &templateValue,
                                                                  const QList<FileItem> &items,
                                                                  const QString &baseFolder,
                                                                  const QHash<QString, FileMetadata> &metadata);

    // Whether `path` lies strictly below `folder` (both cleaned, absolute).
    static bool isBelow(const QString &path, const QString &folder);

Q_SIGNALS:
    void templatesChanged();

private:
    QString m_storageKey;
    QList<Template> m_templates;
};
