/*
 * Holds which modal, if any, is active, plus two independent flags for analysis progress and the
 * quick look preview. Every setter stores its value and emits the one shared changed() signal, so
 * listeners reread every property.
 */
#pragma once

#include <QObject>

#include <optional>

// Which sheet or overlay covers the main window's detail column.
class UIModalState : public QObject
{
    Q_OBJECT
public:
    enum class ActiveModal
    {
        search,
        templateManager,
        rename,
        resize,
        metadataAdjustment
    };

    explicit UIModalState(QObject *parent = nullptr) : QObject(parent) {}

    std::optional<ActiveModal> activeModal() const { return m_activeModal; }
    void setActiveModal(std::optional<ActiveModal> modal);
    bool showAnalysisProgress() const { return m_showAnalysisProgress; }
    void setShowAnalysisProgress(bool show);
    bool showQuickLookPreview() const { return m_showQuickLookPreview; }
    void setShowQuickLookPreview(bool show);

Q_SIGNALS:
    // Sent on every assignment of any property.
    void changed();

private:
    // Empty means no sheet is up, which is how it starts.
    std::optional<ActiveModal> m_activeModal;
    bool m_showAnalysisProgress = false;
    bool m_showQuickLookPreview = false;
};
