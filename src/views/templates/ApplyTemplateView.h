#pragma once

#include "models/FileItem.h"
#include "models/Template.h"
#include "services/TemplateApplyRun.h"
#include "services/TemplateService.h"

#include <QDialog>

#include <QPointer>
#include <functional>

class AppState;
class QLabel;
class QListWidget;
class ProgressLine;
class QPushButton;
class QStackedWidget;
class TemplateApplyRun;

// The apply-template sheet: the preview of every copy's name and folder,
// then the run (TemplateApplyRun) followed row by row, then the completion
// view with the counts. Sources are never changed. Cancel (or Escape) closes
// only this sheet; Stop ends the run before its next file; OK refreshes the
// panes and closes this sheet and the template manager.
class ApplyTemplateView : public QDialog
{
    Q_OBJECT
public:
    ApplyTemplateView(AppState &appState, const Template &templateValue, const QString &outputFolder,
                      const QList<FileItem> &filesToProcess, QWidget *parent = nullptr);
    ~ApplyTemplateView() override;

    const QList<TemplateService::OrganizationPreview> &previews() const { return m_previews; }
    bool isApplying() const;
    bool isComplete() const { return m_isComplete; }
    TemplateApplyRun *run() const { return m_run; }
    // Called with each run after it is made and before it starts (tests hold
    // it at a file to press Stop at a known point).
    void setRunPreparation(std::function<void(TemplateApplyRun &)> prepare) { m_prepareRun = std::move(prepare); }

    // The actions of the buttons.
    void applyTemplate();
    void stopOrCancel();
    void confirm();

    // The texts the sheet shows, for tests and the screenshots.
    QString footerText() const;
    QString completionTitle() const;
    QString completionCounts() const;
    // The destination folder of a row relative to the output folder.
    static QString relativeFolder(const QString &destinationFolder, const QString &outputFolder);

Q_SIGNALS:
    void previewsReady();

public Q_SLOTS:
    void reject() override;

private:
    QWidget *buildHeader();
    QWidget *buildMiddle();
    QWidget *buildFooter();
    void setPreviews(const QList<TemplateService::OrganizationPreview> &previews);
    void updateRow(int index);
    void updateState();
    void showCompletion();

    AppState &m_appState;
    Template m_template;
    QString m_outputFolder;
    QList<FileItem> m_files;
    QList<TemplateService::OrganizationPreview> m_previews;
    QPointer<TemplateApplyRun> m_run;
    std::function<void(TemplateApplyRun &)> m_prepareRun;
    bool m_isComplete = false;

    QPushButton *m_headerButton = nullptr;
    QStackedWidget *m_middle = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_completion = nullptr;
    QStackedWidget *m_footer = nullptr;
    QLabel *m_footerLine = nullptr;
    QLabel *m_currentFile = nullptr;
    QWidget *m_capabilities = nullptr;
    ProgressLine *m_progress = nullptr;
    QPushButton *m_apply = nullptr;
};
