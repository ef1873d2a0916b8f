#pragma once

#include "views/preview/ZoomableImageView.h"

#include <QColor>
#include <QStackedWidget>

class ImagePreviewLoader;

// The picture area the preview panel and Quick Look share: a stack of a
// turning spinner while the photo loads, the zoomable photo, and the text
// "Unable to load preview", showing the one the loader's state calls for.
// The owner gives the picture's look and the colours (the panel's on the
// window background, Quick Look's over its dark backdrop) and may add pages
// of its own.
class PreviewPictureStack : public QStackedWidget
{
    Q_OBJECT
public:
    struct Look
    {
        ZoomableImageView::Look image;
        QColor spinnerColor; // invalid: the palette's
        int failedSymbolSize = 48;
        QColor failedSymbolColor;
        QColor failedTextColor;
    };

    enum class Page
    {
        loading,
        image,
        failed,
        other // a page the owner added
    };

    static constexpr double kSpinnerScale = 1.5;

    explicit PreviewPictureStack(const Look &look, QWidget *parent = nullptr);

    ZoomableImageView *imageView() const { return m_imageView; }
    Page shownPage() const;

    // Hands the loader's picture to the view and shows the spinner while the
    // loader loads or while `awaitingLoad` (a load just asked for publishes
    // its start a moment later: it counts as loading already rather than
    // flashing the failure text), else the picture when there is one, else
    // the failure text.
    void showLoaderState(const ImagePreviewLoader &loader, bool awaitingLoad);

private:
    QWidget *m_loadingPage = nullptr;
    ZoomableImageView *m_imageView = nullptr;
    QWidget *m_failedPage = nullptr;
};
