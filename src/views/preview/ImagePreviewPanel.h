#pragma once

#include <QString>
#include <QWidget>

class AppState;
class ElidedLabel;
class ImagePreviewLoader;
class PreviewPictureStack;
class QLabel;
class QToolButton;
class ZoomableImageView;

// The preview beside an explorer pane: the photo the selection designates
// (SelectionState's preview path and name), at full resolution, with a zoom
// bar and zoom and pan by wheel, touchpad, pinch, drag and double click.
//
// It loads through a loader of its own, which shares decoded pictures with
// Quick Look. A new photo always starts at 100 %, centred. Ctrl+-, Ctrl++ and
// Ctrl+0 post "zoomOut", "zoomIn" and "zoomReset" while the panel is shown;
// the panel answers those notifications as it answers its buttons.
class ImagePreviewPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Page
    {
        placeholder,
        loading,
        image,
        failed
    };

    static constexpr int kContentInset = 16;
    static constexpr int kFitMargin = 32;
    static constexpr int kCornerRadius = 8;

    explicit ImagePreviewPanel(AppState &appState, QWidget *parent = nullptr);
    ~ImagePreviewPanel() override;

    Page shownPage() const;
    ImagePreviewLoader &loader() const { return *m_loader; }
    ZoomableImageView *imageView() const { return m_imageView; }
    QWidget *zoomBar() const { return m_zoomBar; }
    QToolButton *zoomOutButton() const { return m_zoomOutButton; }
    QToolButton *zoomInButton() const { return m_zoomInButton; }
    QToolButton *fitButton() const { return m_fitButton; }
    QLabel *percentLabel() const { return m_percentLabel; }
    ElidedLabel *nameLabel() const { return m_nameLabel; }

private:
    QWidget *makeHeader();
    QWidget *makePlaceholderPage();
    void installShortcuts();
    void followSelection();
    void refreshContent();
    void refreshZoomBar();

    AppState &m_appState;
    ImagePreviewLoader *m_loader = nullptr;
    QString m_imageURL;
    PreviewPictureStack *m_pictures = nullptr;
    QWidget *m_placeholderPage = nullptr;
    ZoomableImageView *m_imageView = nullptr;
    QWidget *m_zoomBar = nullptr;
    QToolButton *m_zoomOutButton = nullptr;
    QToolButton *m_zoomInButton = nullptr;
    QToolButton *m_fitButton = nullptr;
    QLabel *m_percentLabel = nullptr;
    ElidedLabel *m_nameLabel = nullptr;
};
