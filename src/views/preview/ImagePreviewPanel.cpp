/*
 * Shows the selected image in a pane. A header holds the title, the zoom controls and the file
 * name, above a picture stack with loading, image, failed and placeholder pages. followSelection
 * reacts to selection changes and starts a load only when the image URL changes. The loader's
 * changed signal drives refreshContent, which picks the page and then refreshes the zoom bar. Zoom
 * commands come from the buttons and from hub notifications posted by the shortcuts. The view's
 * zoomChanged signal keeps the percentage and the button states current.
 */
#include "views/preview/ImagePreviewPanel.h"

#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "preview/ImagePreviewLoader.h"
#include "state/AppState.h"
#include "views/preview/PreviewPictureStack.h"
#include "views/preview/PreviewWidgets.h"
#include "views/sidebar/ElidedLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using Style::ColorRole;
using Style::TextRole;

namespace {
// The black shadow under the picture: 20 % opacity, soft over 8 points, 4 down.
constexpr int kShadowAlpha = 51;
constexpr int kShadowRadius = 8;
constexpr int kShadowOffset = 4;
// The fixed width stops the zoom buttons from moving as the percentage text changes length.
constexpr int kPercentWidth = 45;
constexpr int kFailedSymbolSize = 48;
} // namespace

ImagePreviewPanel::ImagePreviewPanel(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_loader(new ImagePreviewLoader(appState.previewImageCache(), {}, this))
{
    setObjectName(QStringLiteral("imagePreviewPanel"));
    // The Base role fills the whole panel behind the header and the content.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, Style::color(ColorRole::separator));
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);

    PreviewPictureStack::Look look;
    look.image.fitMargin = kFitMargin;
    look.image.cornerRadius = kCornerRadius;
    look.image.shadowColor = QColor(0, 0, 0, kShadowAlpha);
    look.image.shadowRadius = kShadowRadius;
    look.image.shadowOffsetY = kShadowOffset;
    look.image.pinchRule = PreviewZoom::PinchRule::incremental;
    look.failedSymbolSize = kFailedSymbolSize;
    look.failedSymbolColor = Style::color(ColorRole::tertiary);
    look.failedTextColor = Style::color(ColorRole::secondary);
    // The content area keeps 16 points clear on every side; the picture is
    // then fitted within that area less its own margin.
    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(kContentInset, kContentInset, kContentInset, kContentInset);
    m_pictures = new PreviewPictureStack(look, content);
    contentLayout->addWidget(m_pictures);
    // m_imageView is the stack's own image view; every zoom call goes through it.
    m_imageView = m_pictures->imageView();
    m_placeholderPage = makePlaceholderPage();
    // The placeholder is the only extra page added to the stack; shownPage reports the stack's
    // other page as the placeholder.
    m_pictures->addWidget(m_placeholderPage);
    layout->addWidget(content, 1);

    // These connections are made before followSelection runs, so a changed signal sent during the
    // first load is still handled.
    connect(m_loader, &ImagePreviewLoader::changed, this, &ImagePreviewPanel::refreshContent);
    connect(m_imageView, &ZoomableImageView::zoomChanged, this, &ImagePreviewPanel::refreshZoomBar);
    connect(&appState.selectionState(), &SelectionState::previewImageChanged, this,
            &ImagePreviewPanel::followSelection);

    auto &hub = NotificationHub::instance();
    // Each zoom notification is handled by this panel's image view, whoever posted it; the panel
    // is passed as the observer.
    hub.observe(NotificationNames::zoomIn, this, [this](const QVariant &) { m_imageView->zoomIn(); });
    hub.observe(NotificationNames::zoomOut, this, [this](const QVariant &) { m_imageView->zoomOut(); });
    hub.observe(NotificationNames::zoomReset, this, [this](const QVariant &) { m_imageView->resetZoom(); });
    installShortcuts();

    // The constructor ends with these two calls, so the first state is shown without waiting for a
    // signal.
    followSelection();
    refreshContent();
}

ImagePreviewPanel::~ImagePreviewPanel() = default;

QWidget *ImagePreviewPanel::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(
        PreviewWidgets::label(QStringLiteral("Preview"), TextRole::headline, Style::color(ColorRole::primary), header));
    row->addStretch(1);

    m_zoomBar = new QWidget(header);
    auto *bar = new QHBoxLayout(m_zoomBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    m_zoomOutButton =
        PreviewWidgets::symbolButton(QStringLiteral("minus.magnifyingglass"), 14, QStringLiteral("Zoom Out (Ctrl+-)"));
    m_percentLabel = PreviewWidgets::label(QString(), TextRole::caption, Style::color(ColorRole::secondary));
    m_percentLabel->setFixedWidth(kPercentWidth);
    m_percentLabel->setAlignment(Qt::AlignCenter);
    m_zoomInButton =
        PreviewWidgets::symbolButton(QStringLiteral("plus.magnifyingglass"), 14, QStringLiteral("Zoom In (Ctrl++)"));
    m_fitButton = PreviewWidgets::symbolButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), 12,
                                               QStringLiteral("Fit to View (Ctrl+0)"));
    m_zoomOutButton->setObjectName(QStringLiteral("zoomOutButton"));
    m_zoomInButton->setObjectName(QStringLiteral("zoomInButton"));
    m_fitButton->setObjectName(QStringLiteral("fitToViewButton"));
    bar->addWidget(m_zoomOutButton);
    bar->addWidget(m_percentLabel);
    bar->addWidget(m_zoomInButton);
    bar->addWidget(PreviewWidgets::verticalDivider(16));
    bar->addWidget(m_fitButton);
    bar->addWidget(PreviewWidgets::verticalDivider(16));
    row->addWidget(m_zoomBar);
    // Button clicks call the view directly, while the key shortcuts go through the hub.
    connect(m_zoomOutButton, &QToolButton::clicked, this, [this] { m_imageView->zoomOut(); });
    connect(m_zoomInButton, &QToolButton::clicked, this, [this] { m_imageView->zoomIn(); });
    connect(m_fitButton, &QToolButton::clicked, this, [this] { m_imageView->resetZoom(); });

    m_nameLabel = PreviewWidgets::nameLabel(TextRole::subheadline, Style::color(ColorRole::secondary), header);
    row->addWidget(m_nameLabel);
    return header;
}

QWidget *ImagePreviewPanel::makePlaceholderPage()
{
    // The symbol and its two lines of text are centred in a page parented to m_pictures, so this
    // must run after m_pictures exists, as it does in the constructor.
    return PreviewWidgets::centred(
        PreviewWidgets::symbolMessage(
            QStringLiteral("photo.on.rectangle"), 56, Style::color(ColorRole::tertiary),
            {{QStringLiteral("No Image Selected"), TextRole::headline, Style::color(ColorRole::secondary), 16},
             {QStringLiteral("Select an image to see a preview"), TextRole::subheadline,
              Style::color(ColorRole::tertiary), 4}}),
        m_pictures);
}

void ImagePreviewPanel::installShortcuts()
{
    // The keys only post; whatever preview is shown answers the notification.
    const auto post = [this](const QKeySequence &keys, const QString &name) {
        // Each shortcut is parented to the panel, so it is active while the panel's window is
        // active and is freed with the panel.
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [name] { NotificationHub::instance().post(name); });
    };
    post(QKeySequence::ZoomIn, NotificationNames::zoomIn);
    post(QKeySequence::ZoomOut, NotificationNames::zoomOut);
    // Zoom in and zoom out use the platform's standard key sequences; reset is set to Ctrl+0
    // directly.
    post(QKeySequence(Qt::CTRL | Qt::Key_0), NotificationNames::zoomReset);
}

void ImagePreviewPanel::followSelection()
{
    const SelectionState &selection = m_appState.selectionState();
    m_nameLabel->setText(selection.previewImageName());
    // The name label is hidden when the name is empty, so it takes no space in the header.
    m_nameLabel->setVisible(!selection.previewImageName().isEmpty());
    const QString url = selection.previewImageURL();
    // Only a different URL restarts the load; a repeated signal for the same image only updates
    // the name.
    if (url != m_imageURL) {
        m_imageURL = url;
        // Every new photo starts at 100 %, centred, before it loads.
        m_imageView->resetZoomNow();
        m_loader->loadImage(url, m_appState.thumbnailService());
    }
    refreshContent();
}

ImagePreviewPanel::Page ImagePreviewPanel::shownPage() const
{
    switch (m_pictures->shownPage()) {
    case PreviewPictureStack::Page::loading:
        return Page::loading;
    case PreviewPictureStack::Page::image:
        return Page::image;
    case PreviewPictureStack::Page::failed:
        return Page::failed;
    case PreviewPictureStack::Page::other:
        break;
    }
    return Page::placeholder;
}

void ImagePreviewPanel::refreshContent()
{
    // The second argument tells showLoaderState whether the loader's current URL differs from the
    // selected one.
    m_pictures->showLoaderState(*m_loader, m_loader->currentURL() != m_imageURL);
    // An empty URL means nothing is selected, and the placeholder replaces whatever page the
    // loader state chose.
    if (m_imageURL.isEmpty())
        m_pictures->setCurrentWidget(m_placeholderPage);
    refreshZoomBar();
}

void ImagePreviewPanel::refreshZoomBar()
{
    // Shown while the loader holds a picture, also while a newer one loads.
    m_zoomBar->setVisible(bool(m_loader->previewImage()));
    // The zoom state is read even while the bar is hidden, so its text is current when the bar
    // appears.
    const PreviewZoom &zoom = m_imageView->zoom();
    m_percentLabel->setText(PreviewWidgets::percentText(zoom.zoom()));
    // Each button is enabled according to the zoom limits that PreviewZoom reports.
    m_zoomOutButton->setEnabled(zoom.canZoomOut());
    m_zoomInButton->setEnabled(zoom.canZoomIn());
}
