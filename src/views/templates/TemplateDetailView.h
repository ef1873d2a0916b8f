#pragma once

#include "models/FileItem.h"
#include "models/Template.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class AppState;
class QLabel;
class QPushButton;

// The template manager's right-hand pane for one template: what it will do
// (summary, one card per step, the variables it uses) and the entry to
// applying it: the files it would process, the output folder, and the Apply
// Template button that opens the apply sheet.
class TemplateDetailView : public QWidget
{
    Q_OBJECT
public:
    TemplateDetailView(AppState &appState, const Template &templateValue, std::function<void()> onEdit,
                       QWidget *parent = nullptr);

    // The photo and RAW files of the active pane's selection or, with nothing
    // selected, of its folder; read anew on every call.
    QList<FileItem> filesToProcess() const;
    bool isApplyDisabled() const;
    // The chosen folder, else the active pane's folder, else the home folder.
    QString resolvedOutputFolder() const;
    QString fileCountLine() const;
    void setOutputFolder(const QString &folder);
    QString outputFolder() const { return m_outputFolder; }

    // The texts of the resize and metadata cards' rows.
    static QString maxSizeText(const ResizeSettings &settings);
    static QString qualityText(double quality);
    static QString timeOffsetText(const MetadataAdjustmentSettings &settings);

    // Opens the apply sheet (the button's action).
    void openApplySheet();

Q_SIGNALS:
    void applySheetOpened(QWidget *sheet);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCards();
    QWidget *buildFooter();
    void refresh();
    void chooseOutputFolder();

    AppState &m_appState;
    Template m_template;
    std::function<void()> m_onEdit;
    QString m_outputFolder;
    QLabel *m_countLine = nullptr;
    ElidedLabel *m_folderName = nullptr;
    QPushButton *m_resetFolder = nullptr;
    QPushButton *m_apply = nullptr;
};
