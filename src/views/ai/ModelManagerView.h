#pragma once

#include "models/AvailableVisionModel.h"
#include "models/OllamaModel.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>

#include <optional>

class AppState;
class OllamaService;
class QLabel;
class QMessageBox;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

// The sheet in which the user sees the models installed on the local server,
// downloads one of the recommended vision models and deletes installed ones.
// It keeps only its own view state: every opening starts from an empty list
// and no downloads. Nothing it starts is cancelled when it closes; a download
// keeps running in the service and its late answers are dropped.
class ModelManagerView : public QDialog
{
    Q_OBJECT
public:
    static constexpr int fixedWidth = 600;
    static constexpr int fixedHeight = 500;

    explicit ModelManagerView(OllamaService &service, QWidget *parent = nullptr);

    // Opens a new sheet, window-modal over `parent`, deleted when closed.
    static ModelManagerView *open(AppState &appState, QWidget *parent);

    static const QList<AvailableVisionModel> &recommendedModels();
    // The whole part of the fraction in percent: 0.456 → "45%".
    static QString percentText(double fraction);
    // "Are you sure you want to delete …? This will free up … of disk space."
    static QString deleteConfirmationText(const OllamaModel &model);

    void loadModels();
    void downloadModel(const QString &name);
    void deleteModel(const OllamaModel &model);
    // Asks first, as the row's trash button does.
    void confirmDelete(const OllamaModel &model);

    const QList<OllamaModel> &installedModels() const { return m_installedModels; }
    const QMap<QString, double> &downloadProgress() const { return m_downloadProgress; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // The "Error" alert while it is shown; null otherwise.
    QMessageBox *errorAlert() const;
    // The "Delete Model" confirmation while it is shown; null otherwise.
    QMessageBox *deleteConfirmation() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fail(const QString &message);
    void rebuild();
    // Shows a new fraction in the model's row where it stands; a server
    // sends many a second, so the rows are not built anew for each.
    void showProgress(const QString &name, double fraction);
    QWidget *installedRow(const OllamaModel &model);
    QWidget *availableRow(const AvailableVisionModel &model, bool isInstalled, std::optional<double> progress);
    void addCaption(QVBoxLayout *layout, const QString &text, int spaceAbove);
    void addDivider(QVBoxLayout *layout, int spaceAround);

    OllamaService &m_service;
    QList<OllamaModel> m_installedModels;
    QMap<QString, double> m_downloadProgress;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_content = nullptr;
    // The bar and percentage of each row whose download runs, by model name.
    struct ProgressParts
    {
        QPointer<QProgressBar> bar;
        QPointer<QLabel> percent;
    };
    QHash<QString, ProgressParts> m_progressParts;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<QMessageBox> m_deleteConfirmation;
};
