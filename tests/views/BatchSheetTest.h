#pragma once

#include "models/FileItem.h"
#include "services/TemplateService.h"
#include "state/AppState.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// The base of tests that open batch sheets over files of a temporary folder:
// a fresh state without rename templates for each test, the files a
// selection names, and the sheet's buttons by their names. The test classes
// call makeState() and dropState() from their own init() and cleanup().
class BatchSheetTest : public QObject
{
protected:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<AppState> m_state;

    void makeState()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<AppState>();
        m_state->templateService().setTemplates({});
    }
    void dropState()
    {
        m_state.reset();
        m_root.reset();
    }

    QString path(const QString &name) const { return m_root->filePath(name); }
    // Files of these names in the folder (a few bytes each, not images).
    QSet<FileItem> files(const QStringList &names)
    {
        QSet<FileItem> result;
        for (const QString &name : names)
            result.insert(FileItem(TestFiles::createFile(path(name), "x")));
        return result;
    }

    // The button under `root` whose text or accessible name is `text`.
    static QAbstractButton *buttonNamed(QWidget *root, const QString &text)
    {
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
            if (button->text() == text || button->accessibleName() == text)
                return button;
        }
        return nullptr;
    }
};
