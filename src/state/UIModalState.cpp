/*
 * Setters for the modal state; each stores its value and emits changed(), even when the value is
 * unchanged.
 */
#include "state/UIModalState.h"

void UIModalState::setActiveModal(std::optional<ActiveModal> modal)
{
    m_activeModal = modal;
    Q_EMIT changed();
}

void UIModalState::setShowAnalysisProgress(bool show)
{
    m_showAnalysisProgress = show;
    Q_EMIT changed();
}

void UIModalState::setShowQuickLookPreview(bool show)
{
    m_showQuickLookPreview = show;
    Q_EMIT changed();
}
