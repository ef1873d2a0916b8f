/*
 * Builds the spinner, the zoomable photo and the failure message once, in the constructor, and
 * afterwards only switches between them. shownPage maps the current widget back to a Page, and
 * showLoaderState picks the page from the loader's loading flag and picture.
 */
#include "views/preview/PreviewPictureStack.h"

#include "preview/ImagePreviewLoader.h"
#include "views/preview/BusySpinner.h"
#include "views/preview/PreviewWidgets.h"

namespace {
constexpr int kFailedTextSpacing = 12;
}

PreviewPictureStack::PreviewPictureStack(const Look &look, QWidget *parent) : QStackedWidget(parent)
{
    m_loadingPage = PreviewWidgets::centred(new BusySpinner(kSpinnerScale, look.spinnerColor), this);
    m_imageView = new ZoomableImageView(look.image, this);
    m_failedPage = PreviewWidgets::centred(
        PreviewWidgets::symbolMessage(QStringLiteral("photo"), look.failedSymbolSize, look.failedSymbolColor,
                                      {{QStringLiteral("Unable to load preview"), Style::TextRole::body,
                                        look.failedTextColor, kFailedTextSpacing}}),
        this);
    // The spinner is added first, so it is the current page until showLoaderState first runs.
    for (QWidget *page : {m_loadingPage, static_cast<QWidget *>(m_imageView), m_failedPage})
        addWidget(page);
}

PreviewPictureStack::Page PreviewPictureStack::shownPage() const
{
    QWidget *page = currentWidget();
    if (page == m_loadingPage)
        return Page::loading;
    if (page == m_imageView)
        return Page::image;
    if (page == m_failedPage)
        return Page::failed;
    return Page::other;
}

void PreviewPictureStack::showLoaderState(const ImagePreviewLoader &loader, bool awaitingLoad)
{
    // The view gets the loader's picture, which may be null, before the page is chosen, so it
    // never keeps an older photo whichever page shows.
    m_imageView->setImage(loader.previewImage());
    if (loader.isLoading() || awaitingLoad)
        setCurrentWidget(m_loadingPage);
    else if (loader.previewImage())
        setCurrentWidget(m_imageView);
    else
        setCurrentWidget(m_failedPage);
}
