#pragma once

#include <QString>
#include <QWidget>

class AppState;
class ElidedLabel;
class ImagePreviewLoader;
class PreviewPictureStack;
class QGraphicsOpacityEffect;
class QLabel;
class QToolButton;
class QVariantAnimation;
class ZoomableImageView;

// Quick Look: the previewed photo large over a dark backdrop covering the
// detail column, with zoom and pan, stepping through the selected photos
// with the arrow keys. It is built afresh for every showing, fades in, and
// takes the keyboard focus 50 ms after it appears; until then keys go where
// the focus was.
//
// It closes itself by clearing UIModalState's Quick Look flag (Space, Escape,
// its close button, a click on the backdrop); whoever shows the layer
// removes it then. Pictures come through a loader of its own that shares
// decoded pictures with the preview panel, so opening it on the photo the
// panel shows decodes nothing.
class QuickLookPreviewView : public QWidget
{
    Q_OBJECT
public:
    enum class Page
    {
        loading,
        image,
        failed
    };

    static constexpr int kFocusDelayMs = 50;
    static constexpr int kFadeMs = 150;
    static constexpr int kCornerRadius = 4;

    explicit QuickLookPreviewView(AppState &appState, QWidget *parent = nullptr);
    ~QuickLookPreviewView() override;

    Page shownPage() const;
    ImagePreviewLoader &loader() const { return *m_loader; }
    ZoomableImageView *imageView() const { return m_imageView; }
    QLabel *percentLabel() const { return m_percentLabel; }
    ElidedLabel *nameLabel() const { return m_nameLabel; }
    QToolButton *closeButton() const { return m_closeButton; }

    // Clears the Quick Look flag.
    void closeOverlay();
    // Steps `offset` photos through the active pane's selected photos, in
    // code-point order of their names, wrapping; always back to 100 %.
    void navigate(int offset);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeHeader();
    void followSelection();
    void resetAndLoad();
    void refreshContent();
    void refreshHeader();

    AppState &m_appState;
    ImagePreviewLoader *m_loader = nullptr;
    QString m_shownURL;
    bool m_shownOnce = false;
    bool m_pressedOnBackdrop = false;
    PreviewPictureStack *m_pictures = nullptr;
    ZoomableImageView *m_imageView = nullptr;
    ElidedLabel *m_nameLabel = nullptr;
    QLabel *m_percentLabel = nullptr;
    QToolButton *m_closeButton = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    QVariantAnimation *m_fadeAnimation = nullptr;
};
